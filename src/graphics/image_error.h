// The error raised when a picture cannot be decoded. Its text is CP932 bytes:
// the kind followed by "の読み込みに失敗しました".
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace kel {

class ImageError : public std::runtime_error {
 public:
  explicit ImageError(const std::string& cp932Message) : std::runtime_error(cp932Message) {}
};

// The message of a failed decode: kind (".bmp", ".jpg", ".png") + "の読み込みに失敗しました".
std::string ImageLoadFailedMessage(std::string_view kind);

}  // namespace kel

/*
 * Parses a tick and file name, and writes the display's kept frame as a PNG; on failure both
 * functions return false and give the reason if error is not null.
 */
#include "shell/frame_dump.h"

#include <charconv>

#include "graphics/png_encode.h"
#include "platform/file_system.h"

namespace kel {

bool ParseFrameDump(std::string_view text, FrameDump& out, std::string* error) {
  const size_t colon = text.find(':');
  int64_t tick = 0;
  // Without a colon the number is parsed up to the end of the text, and the check below then
  // refuses it.
  const char* end = text.data() + (colon == std::string_view::npos ? text.size() : colon);
  auto [p, ec] = std::from_chars(text.data(), end, tick);
  // p != end refuses leftovers after the number, as in "30x:a.png". Only the first colon splits,
  // so "30:b:a.png" gives the file "b:a.png".
  if (colon == std::string_view::npos || colon == 0 || ec != std::errc() || p != end || tick < 1 ||
      colon + 1 >= text.size()) {
    if (error)
      *error = "expected TICK:FILE.png with a tick from 1 on, got '" + std::string(text) + "'";
    return false;
  }
  // Set only after every check, so a refused text leaves out unchanged.
  out.tick = tick;
  out.file = std::string(text.substr(colon + 1));
  return true;
}

bool WriteFrameDump(platform::FileSystem& fs, const platform::Display& display,
                    const std::filesystem::path& file, std::string* error) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!display.CopyFrame(pixels, w, h)) {
    if (error) *error = "no frame has been shown";
    return false;
  }
  const std::vector<uint8_t> png = EncodePngPixels(w, h, pixels.data(), false);
  if (png.empty()) {
    if (error) *error = "the frame could not be encoded";
    return false;
  }
  if (!fs.WriteFileAtomic(file, png)) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace kel

// The graphics subsystem's message catalogue: the fixed texts of pictures
// that do not decode and of fonts that cannot be read, as CP932 bytes
// (converted once, on first use). Exact to the byte: callers log them and
// tests match them. A new fixed text of this library goes here, with what
// comes before or after it in its comment (src/script/script_messages.h
// tells the rule).
#pragma once
#include <string>

#include "text/cp932.h"

namespace kel::graphics_text {

using text::FixedText;

// The kind (".bmp", ".jpg", ".png") + this: a picture does not decode (the
// text of ImageError).
inline const std::string& ImageDecodeFailed() { return FixedText<"の読み込みに失敗しました">(); }
// + "NAME:why": a font slot's bitmap font file is damaged; the slot takes the
// system face of that name instead.
inline const std::string& BitmapFontLoadFailed() {
  return FixedText<"ビットマップフォントの読み込みに失敗しました：">();
}

}  // namespace kel::graphics_text

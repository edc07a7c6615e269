// The audio subsystem's message catalogue: the fixed texts a channel gives
// as its LastError() or error out-parameter, as CP932 bytes (converted once,
// on first use). Exact to the byte: the object commands log them after their
// own text and tests match them. A new fixed text of this library goes here,
// with what follows it in its comment (src/script/script_messages.h tells the
// rule).
#pragma once
#include <string>

#include "text/cp932.h"

namespace kel::audio_text {

using text::FixedText;

// Alone: a stream channel's file is not among the game's files.
inline const std::string& FileNotFound() { return FixedText<"ファイルが見つかりません">(); }
// Alone: the bytes are not a readable Ogg Vorbis stream (streams, and the
// effect channels and animation sounds that decode through them).
inline const std::string& FileReadFailed() { return FixedText<"ファイルの読み込みに失敗">(); }

}  // namespace kel::audio_text

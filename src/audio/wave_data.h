// Whole sounds in memory for the effect channels: the strict WAV reader and
// the whole-file Ogg Vorbis decode, both giving 44100 Hz stereo 16-bit PCM.
#pragma once
#include <optional>
#include <string>

#include "storage/memory_stream.h"

namespace kel {

// The data chunk's bytes of a RIFF WAVE file in PCM, 2 channels, 44100 Hz,
// 16 bits, read from the start of the stream: chunks "RIFF" (then "WAVE"),
// "fmt ", "fact" and "data" (identifiers in any case) may appear; any other
// chunk before the data, another format, a data chunk before the format, or
// a file cut short refuses the file (none). The stream's position is kept.
std::optional<MemoryStream> ReadRiffWave(const MemoryStream& stream);

// The whole Ogg Vorbis file decoded as the stream channels decode it (full
// volume, not looping, loop points applied), in a zeroed buffer of at least
// 0x8000 bytes rounded up to a multiple of 1024 from the decoded length. A
// file that claims more sound than it holds gets only what it holds. None,
// with error set to "ファイルの読み込みに失敗", when it is not readable.
std::optional<MemoryStream> DecodeOggToPcm(const MemoryStream& stream, std::string* error);

}  // namespace kel

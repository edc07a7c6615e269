/*
 * Turns a whole sound file held in memory into raw sample bytes by two separate routes.
 * ReadRiffWave walks the chunks of a WAV with a Cursor, which checks the remaining length before
 * it moves, and copies out the data chunk once a fitting format chunk has gone by. DecodeOggToPcm
 * gives a copy of the file to a decoder and pulls samples until the claimed length is reached or
 * the decoder's state is no longer 2.
 */
#include "audio/wave_data.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "audio/ogg_data.h"
#include "text/cp932.h"

namespace kel {

namespace {

bool IdIs(const char* id, const char* want) {
  return text::EqualsNoCase(std::string_view(id, 4), std::string_view(want, 4));
}

// 1 gives 1024, 1024 stays as it is and 1025 gives 2048; 0 stays 0.
size_t RoundUp1024(uint64_t n) { return static_cast<size_t>((n + 1023) / 1024 * 1024); }

}  // namespace

namespace {

// Reads little-endian fields from bytes without copying them.
struct Cursor {
  std::span<const uint8_t> b;
  size_t pos = 0;
  // Bytes and Skip test the length before they move pos, so pos stays within b and this cannot
  // wrap.
  size_t Remaining() const { return b.size() - pos; }
  bool Bytes(void* dst, size_t n) {
    if (n > Remaining()) return false;
    std::memcpy(dst, b.data() + pos, n);
    pos += n;
    return true;
  }
  template <typename T>
  bool Le(T& v) {
    // The bytes are copied as they lie, which gives the right value on a little-endian machine.
    return Bytes(&v, sizeof v);
  }
  bool Skip(size_t n) {
    if (n > Remaining()) return false;
    pos += n;
    return true;
  }
};

}  // namespace

std::optional<MemoryStream> ReadRiffWave(const MemoryStream& stream) {
  Cursor s{stream.Bytes()};
  bool haveFormat = false;
  for (;;) {
    char id[4];
    if (!s.Bytes(id, 4)) return std::nullopt;
    uint32_t size = 0;
    if (IdIs(id, "RIFF")) {
      char wave[4];
      if (!s.Le(size) || !s.Bytes(wave, 4) || !IdIs(wave, "WAVE")) return std::nullopt;
    } else if (IdIs(id, "fmt ")) {
      uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
      uint32_t rate = 0, byteRate = 0;
      if (!s.Le(size) || size < 16 || !s.Le(tag) || !s.Le(channels) || !s.Le(rate) ||
          !s.Le(byteRate) || !s.Le(blockAlign) || !s.Le(bits))
        return std::nullopt;
      if (tag != 1 || channels != 2 || rate != 44100 || bits != 16) return std::nullopt;
      // The 16 bytes of the fields above count towards size, so a chunk of 18 has 2 left to skip.
      // The earlier refusal of sizes under 16 keeps the subtraction from wrapping.
      if (!s.Skip(size - 16)) return std::nullopt;
      haveFormat = true;
    } else if (IdIs(id, "fact")) {
      if (!s.Le(size) || !s.Skip(size)) return std::nullopt;
    } else if (IdIs(id, "data")) {
      // Samples without a format before them cannot be trusted to be ours.
      if (!haveFormat || !s.Le(size) || size > s.Remaining()) return std::nullopt;
      MemoryStream out(std::vector<uint8_t>(s.b.begin() + s.pos, s.b.begin() + s.pos + size));
      return out;
    } else {
      return std::nullopt;
    }
  }
}

std::optional<MemoryStream> DecodeOggToPcm(const MemoryStream& stream, std::string* error) {
  // The chunk the decoder fills at a time: a file claiming hours of sound
  // costs memory only for what it really holds.
  constexpr size_t kChunk = 0x10000;
  TOggData decoder(kChunk * 2, nullptr);
  if (!decoder.Open(MemoryStream(std::vector<uint8_t>(stream.Buffer())), error))
    return std::nullopt;
  decoder.FadeTo(0, 1.0);
  decoder.Play(false);
  // A short or zero claimed length still gives a target of 0x8000 bytes.
  const size_t target = RoundUp1024(std::max<uint64_t>(decoder.DecodedLength(), 0x8000));
  std::vector<uint8_t> pcm;
  size_t decoded = 0;
  while (pcm.size() < target && decoder.State() == 2) {
    const size_t n = std::min(kChunk, target - pcm.size());
    const size_t at = pcm.size();
    pcm.resize(at + n);
    const size_t got = decoder.Fill(pcm.data() + at, n);
    // Rounds that gave nothing do not move the end, so their empty space is cut off below.
    if (got > 0) decoded = at + got;
  }
  // 40000 decoded bytes give 40960, and 100 give 32768, but never more than target. Where pcm is
  // shorter than that, resize adds zeros, which are silence.
  pcm.resize(std::min(target, RoundUp1024(std::max<size_t>(decoded, 0x8000))), 0);
  MemoryStream out(std::move(pcm));
  return out;
}

}  // namespace kel

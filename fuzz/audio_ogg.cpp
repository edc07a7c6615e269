// Loading Ogg Vorbis data: opening, playing with loop points and the
// equaliser, seeking, the start search and the whole-file decode. The page
// check values are recomputed first, so mutations inside pages reach the
// decoder instead of being dropped by the page layer.
#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/ogg_data.h"
#include "audio/wave_data.h"

namespace {

void FixPageChecksums(std::vector<uint8_t>& b) {
  size_t i = 0;
  while (i + 27 <= b.size()) {
    if (std::memcmp(b.data() + i, "OggS", 4) != 0) {
      ++i;
      continue;
    }
    const size_t segments = b[i + 26];
    if (i + 27 + segments > b.size()) break;
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += b[i + 27 + s];
    const size_t header = 27 + segments;
    if (i + header + body > b.size()) break;
    ogg_page page;
    page.header = b.data() + i;
    page.header_len = static_cast<long>(header);
    page.body = b.data() + i + header;
    page.body_len = static_cast<long>(body);
    ogg_page_checksum_set(&page);
    i += header + body;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  FixPageChecksums(bytes);
  uint64_t now = 0;
  kel::TOggData d(0x4000, [&now] { return now; });
  if (!d.Open(kel::MemoryStream(bytes), nullptr)) return 0;
  const float curve[4] = {1, 0.5f, 0, 1};
  d.SetCurve(curve, 4, 0.1);
  d.FadeTo(0.05, 1.5);
  d.Play(true);
  std::vector<int32_t> mix(0x2000 / 2);
  for (int i = 0; i < 12; ++i) {
    d.FillHalf(mix.data());
    now += 46;
    (void)d.Level(2);
    (void)d.HeardPosition();
  }
  d.SeekTo(d.TotalTime() / 2);
  d.FillHalf(mix.data());
  d.FindSound(300);
  d.Stop();
  // The whole-file decode, for files that do not claim more than a minute.
  if (d.DecodedLength() <= 60u * 176400u) {
    std::string error;
    (void)kel::DecodeOggToPcm(kel::MemoryStream(bytes), &error);
  }
  return 0;
}

// Streaming sound: the decoder's rate (decode, conversion, gain) against
// libvorbisfile's own decode of the same file, and the mixer with eight
// streams and the equaliser on, as a share of one core. vs_anchor is our
// throughput divided by the anchor's, both measured in the same run.
#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/ogg_data.h"
#include "audio/ogg_player.h"
// The Ogg writer of the test fixtures makes the file to decode.
#include "fixtures/ogg_writer.cpp"

namespace {

constexpr size_t kLength = 0x20000;  // the default stream buffer
constexpr size_t kHalf = kLength / 2;

const std::string& Song() {
  static const std::string song = [] {
    kel::test::OggSpec spec;
    spec.seconds = 20;
    spec.freq = 200;
    spec.freqEnd = 6000;
    spec.quality = 0.5f;
    return kel::test::MakeOgg(spec);
  }();
  return song;
}

// The anchor: libvorbisfile decoding from memory with plain callbacks.
struct Source {
  const std::string* bytes;
  size_t pos = 0;
};
size_t Read(void* p, size_t s, size_t n, void* d) {
  auto* src = static_cast<Source*>(d);
  size_t k = std::min(s * n, src->bytes->size() - src->pos);
  std::memcpy(p, src->bytes->data() + src->pos, k);
  src->pos += k;
  return s ? k / s : 0;
}
int Seek(void* d, ogg_int64_t off, int whence) {
  auto* src = static_cast<Source*>(d);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? src->pos : src->bytes->size();
  if (base + off < 0 || base + off > static_cast<int64_t>(src->bytes->size())) return -1;
  src->pos = static_cast<size_t>(base + off);
  return 0;
}
long Tell(void* d) { return static_cast<long>(static_cast<Source*>(d)->pos); }

// Decodes `bytes` bytes (or to the end) with ov_read; returns bytes decoded.
size_t RawDecode(OggVorbis_File& vf, size_t bytes) {
  static char buf[4096];
  size_t total = 0;
  int link = 0;
  while (total < bytes) {
    long got =
        ov_read(&vf, buf, static_cast<int>(std::min(sizeof buf, bytes - total)), 0, 2, 1, &link);
    if (got <= 0) break;
    total += static_cast<size_t>(got);
  }
  benchmark::DoNotOptimize(buf);
  return total;
}

struct RawFile {
  Source src;
  OggVorbis_File vf;
  explicit RawFile(const std::string& s) : src{&s} {
    ov_callbacks cb = {Read, Seek, nullptr, Tell};
    ov_open_callbacks(&src, &vf, nullptr, 0, cb);
  }
  ~RawFile() { ov_clear(&vf); }
};

// The whole file through the decoder, a half buffer at a time.
void BM_DecodeStream(benchmark::State& state) {
  const std::string& song = Song();
  const double anchor = kel::bench::CpuSecondsPerCall([&] {
    RawFile f(song);
    RawDecode(f.vf, SIZE_MAX);
  }, 0.3);
  std::vector<uint8_t> half(kHalf);
  size_t bytes = 0;
  for (auto _ : state) {
    kel::TOggData d(kLength, nullptr);
    d.Open(kel::MemoryStream(std::string_view(song)), nullptr);
    d.Play(false);
    bytes = 0;
    while (d.State() == 2) bytes += d.Fill(half.data(), half.size());
    benchmark::DoNotOptimize(half.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  kel::bench::SetVsAnchor(state, anchor);
}
BENCHMARK(BM_DecodeStream)->Unit(benchmark::kMillisecond);

// Eight looping streams mixed a half at a time (0.37 s of sound each), with
// the equaliser on (range(0) = 1) or flat. cpu_share: the share of one core
// that keeps up with playback. The anchor decodes the same eight halves with
// libvorbisfile alone.
void BM_EightStreams(benchmark::State& state) {
  const bool eq = state.range(0) != 0;
  const std::string& song = Song();
  std::vector<std::unique_ptr<RawFile>> raw;
  for (int i = 0; i < 8; ++i) raw.push_back(std::make_unique<RawFile>(song));
  const double anchor = kel::bench::CpuSecondsPerCall([&] {
    for (auto& f : raw)
      if (RawDecode(f->vf, kHalf) < kHalf) ov_time_seek(&f->vf, 0);
  }, 0.3);
  std::vector<std::unique_ptr<kel::TOggData>> decoders;
  kel::TOggPlayer player(kLength);
  const float curve[8] = {1.0f, 1.2f, 0.8f, 0.6f, 1.0f, 0.4f, 0.2f, 0.0f};
  for (int i = 0; i < 8; ++i) {
    decoders.push_back(std::make_unique<kel::TOggData>(kLength, nullptr));
    decoders[i]->Open(kel::MemoryStream(std::string_view(song)), nullptr);
    decoders[i]->SeekTo(i * 2.0);
    if (eq) decoders[i]->SetCurve(curve, 8, 0);
    decoders[i]->Play(true);
    player.SetSlot(i, decoders[i].get());
  }
  for (auto _ : state) benchmark::DoNotOptimize(player.MixHalf());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kHalf * 8));
  kel::bench::SetVsAnchor(state, anchor);
  // Our seconds per half over the half's duration.
  const double halfSeconds = static_cast<double>(kHalf) / kel::kBytesPerSecond;
  state.counters["cpu_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * halfSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EightStreams)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

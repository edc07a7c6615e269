// Movies: decoding an 800x600 30 fps H.264 clip and converting every picture
// into one of our surfaces, against FFmpeg's own decode of the same clip to
// raw frames (its native planar pictures, no conversion), with the same
// number of decoding threads, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "movie_clip.h"
#include "graphics/argb8888.h"
#include "platform/movie/ffmpeg_movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// kFrames sets the length of the clip and is also the count both decoders must reach before
// anything is timed; 90 pictures at 30 a second make three seconds.
constexpr int kWidth = kel::bench::kMovieWidth, kHeight = kel::bench::kMovieHeight, kFrames = 90;
constexpr int kThreads = 4;

// The clip is encoded on the first call and kept, so encoding stays outside the timed loop. A
// failed encode leaves it empty, which the caller has to check.
const std::vector<uint8_t>& Clip() {
  static const std::vector<uint8_t> clip = [] {
    const kel::test::ClipSpec spec = kel::bench::MovieClipSpec(kFrames, false);
    std::string error;
    std::vector<uint8_t> bytes = kel::test::WriteClip(spec, &error);
    if (bytes.empty()) std::fprintf(stderr, "movie bench: no clip (%s)\n", error.c_str());
    return bytes;
  }();
  return clip;
}

// FFmpeg alone: demux and decode every picture, nothing converted.
struct MemoryIo {
  const std::vector<uint8_t>* bytes;
  // Stays within 0 and the clip's size: ReadMem subtracts it from the unsigned size, which would
  // wrap if pos were larger.
  size_t pos = 0;
};

int ReadMem(void* opaque, uint8_t* buf, int size) {
  auto* m = static_cast<MemoryIo*>(opaque);
  const size_t n = std::min(static_cast<size_t>(size), m->bytes->size() - m->pos);
  // FFmpeg expects a read callback to report the end as AVERROR_EOF, not as a count of 0.
  if (n == 0) return AVERROR_EOF;
  std::memcpy(buf, m->bytes->data() + m->pos, n);
  m->pos += n;
  return static_cast<int>(n);
}

int64_t SeekMem(void* opaque, int64_t offset, int whence) {
  auto* m = static_cast<MemoryIo*>(opaque);
  // FFmpeg may add the AVSEEK_FORCE bit to whence, so it is masked off before the comparisons.
  // AVSEEK_SIZE then asks only for the length and leaves pos alone.
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return static_cast<int64_t>(m->bytes->size());
  const int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(m->pos)
                       : whence == SEEK_END ? static_cast<int64_t>(m->bytes->size())
                                            : 0;
  m->pos = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, m->bytes->size()));
  return static_cast<int64_t>(m->pos);
}

int FfmpegDecodeAll(const std::vector<uint8_t>& clip) {
  MemoryIo mem{&clip};
  // Allocated with av_malloc because the I/O context may free this buffer and put another in its
  // place. That is why the cleanup frees io->buffer and not this pointer.
  auto* buffer = static_cast<uint8_t*>(av_malloc(65536));
  AVIOContext* io = avio_alloc_context(buffer, 65536, 0, &mem, &ReadMem, nullptr, &SeekMem);
  AVFormatContext* fmt = avformat_alloc_context();
  fmt->pb = io;
  fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
  int frames = 0;
  // A failed open frees fmt and sets it to null, which avformat_close_input accepts, so the
  // cleanup below serves both outcomes.
  if (avformat_open_input(&fmt, nullptr, nullptr, nullptr) == 0 &&
      avformat_find_stream_info(fmt, nullptr) >= 0) {
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(c, fmt->streams[index]->codecpar);
    c->thread_count = kThreads;
    c->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    avcodec_open2(c, codec, nullptr);
    AVPacket* p = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    // A packet can yield no picture or several, since frame threads and reordering delay output.
    // Taking all that are ready after each send leaves the decoder able to accept the next packet.
    auto drain = [&] {
      while (avcodec_receive_frame(c, f) == 0) {
        benchmark::DoNotOptimize(f->data[0][0]);
        ++frames;
      }
    };
    while (av_read_frame(fmt, p) >= 0) {
      if (p->stream_index == index) {
        avcodec_send_packet(c, p);
        drain();
      }
      av_packet_unref(p);
    }
    // The null packet signals the end of the stream, so the decoder gives up the pictures it still
    // holds; without it the count would fall short.
    avcodec_send_packet(c, nullptr);
    drain();
    av_frame_free(&f);
    av_packet_free(&p);
    avcodec_free_context(&c);
  }
  // With custom I/O, closing the input leaves the I/O context to its owner, so its buffer and then
  // the context are freed afterwards.
  avformat_close_input(&fmt);
  av_freep(&io->buffer);
  avio_context_free(&io);
  return frames;
}

// Ours: the same clip through the engine's decoder into a surface.
int DecodeIntoSurface(const std::vector<uint8_t>& clip, kel::TARGB8888& surface) {
  kel::platform::FfmpegMovieOptions options;
  options.threads = kThreads;
  auto d = kel::platform::MakeFfmpegMovieDecoder(options);
  if (!d->Open(std::make_unique<kel::platform::MemoryReadableFile>(clip), nullptr)) return 0;
  int frames = 0;
  int64_t us = 0;
  // Any result but kPicture ends the loop, so an error shows only as a lower count.
  while (d->NextPicture(surface.Pixels(), surface.Width(), &us) ==
         kel::platform::MovieDecoder::Result::kPicture) {
    benchmark::DoNotOptimize(surface.Pixels()[0]);
    ++frames;
  }
  return frames;
}

void BM_MovieDecodeToSurface(benchmark::State& state) {
  const std::vector<uint8_t>& clip = Clip();
  if (clip.empty()) {
    state.SkipWithError("no H.264 encoder to make the clip");
    return;
  }
  kel::TARGB8888 surface;
  surface.SetSize(kWidth, kHeight);
  if (FfmpegDecodeAll(clip) != kFrames || DecodeIntoSurface(clip, surface) != kFrames) {
    state.SkipWithError("the clip did not decode to all its pictures");
    return;
  }
  // Wall time, to match UseRealTime below. One call decodes the whole clip, as one iteration does:
  // an anchor of 0.10 s against 0.125 s for ours gives a vs_anchor of 0.8.
  const double anchor = kel::bench::SecondsPerCall([&] { FfmpegDecodeAll(clip); }, 1.0);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeIntoSurface(clip, surface));
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["clip_kbytes"] = static_cast<double>(clip.size()) / 1024;
  kel::bench::SetVsAnchor(state, anchor);
}
// Decoding runs on several threads: rates are of the wall time.
BENCHMARK(BM_MovieDecodeToSurface)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// Makes the demo game's movie at build time with libavcodec's encoders, so no
// movie file made by another program is kept in the sources:
//   ending.mp4  four seconds of a night sky at 640x360, 30 pictures a second
//               (H.264), where stars come out and a shooting star crosses,
//               over a soft chord that fades (AAC).
// Usage: make_demo_movie OUT_FILE
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <numbers>

#include "fixtures/movie_writer.h"

namespace {

constexpr int kWidth = 640, kHeight = 360, kFps = 30, kFrames = 4 * kFps;

uint32_t Rgb(double r, double g, double b) {
  auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)); };
  return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// A fixed scatter of stars, each coming out at its own time.
struct Star {
  int x, y;
  double at;
};

uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  return h ^ (h >> 16);
}

Star StarAt(int i) {
  const uint32_t a = Mix(static_cast<uint32_t>(i) * 3 + 1), b = Mix(a), c = Mix(b);
  return {static_cast<int>(a % kWidth), static_cast<int>(b % (kHeight * 2 / 3)),
          (c % 1000) / 1000.0 * 2.5};
}

void Paint(int frame, uint32_t* p, int w, int h) {
  const double t = static_cast<double>(frame) / kFps;
  for (int y = 0; y < h; ++y) {
    // Dusk blue at the top to a warm glow at the horizon.
    const double k = static_cast<double>(y) / h;
    const uint32_t sky = Rgb(20 + 140 * k * k, 24 + 60 * k * k, 70 + 40 * k);
    std::fill(p + static_cast<size_t>(y) * w, p + static_cast<size_t>(y + 1) * w, sky);
  }
  for (int i = 0; i < 90; ++i) {
    const Star s = StarAt(i);
    if (t < s.at) continue;
    const double glow = std::min(1.0, (t - s.at) / 0.5) * (0.75 + 0.25 * std::sin(t * 6 + i));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = s.x + dx, y = s.y + dy;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const double a = (dx == 0 && dy == 0 ? 1.0 : 0.35) * glow;
        uint32_t& q = p[static_cast<size_t>(y) * w + x];
        q = Rgb(((q >> 16) & 255) * (1 - a) + 255 * a, ((q >> 8) & 255) * (1 - a) + 250 * a,
                (q & 255) * (1 - a) + 220 * a);
      }
  }
  // The shooting star, from 1.5 s to 2.7 s, with a fading tail.
  if (t > 1.5 && t < 2.7) {
    const double u = (t - 1.5) / 1.2;
    for (int k = 0; k < 60; ++k) {
      const double v = u - k * 0.004;
      if (v < 0) break;
      const int x = static_cast<int>(80 + 460 * v), y = static_cast<int>(40 + 120 * v);
      const double a = 1.0 - k / 60.0;
      for (int dy = 0; dy < 2; ++dy) {
        if (y + dy >= h || x >= w) continue;
        uint32_t& q = p[static_cast<size_t>(y + dy) * w + x];
        q = Rgb(((q >> 16) & 255) * (1 - a) + 255 * a, ((q >> 8) & 255) * (1 - a) + 255 * a,
                (q & 255) * (1 - a) + 255 * a);
      }
    }
  }
}

// A soft chord, its notes coming in one after another, fading at the end.
double Sound(double t) {
  const double notes[] = {220.0, 277.18, 329.63, 440.0};
  double v = 0;
  for (int i = 0; i < 4; ++i) {
    const double start = i * 0.35;
    if (t < start) continue;
    const double u = t - start;
    v += 0.12 * std::min(1.0, u / 0.05) * std::exp(-u / 2.5) *
         std::sin(2 * std::numbers::pi * notes[i] * u);
  }
  return v * std::min(1.0, (4.0 - t) / 0.6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_demo_movie OUT_FILE\n";
    return 1;
  }
  kel::test::ClipSpec spec;
  spec.width = kWidth;
  spec.height = kHeight;
  spec.fpsNum = kFps;
  spec.frames = kFrames;
  spec.container = "mp4";
  spec.videoCodec = "libx264";
  spec.quality = 20;
  spec.gopSize = kFps;
  spec.paint = Paint;
  spec.audioCodec = "aac";
  spec.sound = Sound;
  std::string error;
  if (!kel::test::WriteClipFile(argv[1], spec, &error)) {
    std::cerr << "make_demo_movie: " << error << "\n";
    return 1;
  }
  return 0;
}

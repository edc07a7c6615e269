// The movie of the speed measurements: 800x600, 30 pictures a second, H.264
// from libx264 (crf 23, preset medium, a key picture every two seconds) with
// detail that moves, so predicted pictures have real work. Used by
// build/bench/movie and by the movie benchmark game.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "fixtures/movie_writer.h"

namespace kel::bench {

constexpr int kMovieWidth = 800, kMovieHeight = 600, kMovieFps = 30;

// A scrolling texture of soft waves under a drifting bright disc.
inline void PaintMovieScene(int i, uint32_t* p, int w, int h) {
  const double t = static_cast<double>(i) / kMovieFps;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double u = x + 120 * t, v = y + 60 * t;
      const int r = static_cast<int>(128 + 100 * std::sin(u * 0.031) * std::cos(v * 0.017));
      const int g = static_cast<int>(128 + 90 * std::sin((u + v) * 0.013 + t));
      const int b = static_cast<int>(128 + 80 * std::cos(v * 0.027 - u * 0.009));
      const double dx = x - (200 + 300 * std::sin(t)), dy = y - (300 + 150 * std::cos(t * 1.3));
      const int disc = dx * dx + dy * dy < 90 * 90 ? 80 : 0;
      auto c = [&](int v0) { return static_cast<uint32_t>(std::clamp(v0 + disc, 0, 255)); };
      p[static_cast<size_t>(y) * w + x] = 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
    }
}

// frames pictures; with sound, a slow two-note chord in AAC as long as them.
inline test::ClipSpec MovieClipSpec(int frames, bool withSound) {
  test::ClipSpec spec;
  spec.width = kMovieWidth;
  spec.height = kMovieHeight;
  spec.fpsNum = kMovieFps;
  spec.frames = frames;
  spec.container = "mp4";
  spec.videoCodec = "libx264";
  spec.quality = 23;
  spec.x264Preset = "medium";
  spec.gopSize = 60;
  spec.paint = PaintMovieScene;
  if (withSound) {
    spec.audioCodec = "aac";
    spec.sound = [](double t) {
      constexpr double kTau = 2 * std::numbers::pi;
      return 0.15 * std::sin(kTau * 220 * t) + 0.1 * std::sin(kTau * 330 * t) *
                                                   (0.5 + 0.5 * std::sin(kTau * 0.25 * t));
    };
  }
  return spec;
}

}  // namespace kel::bench

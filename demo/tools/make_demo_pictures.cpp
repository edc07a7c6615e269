// Draws the demo game's pictures at build time, so no picture made by
// another program is kept in the sources:
//   bg/sky.png          800 x 600, opaque: an evening sky over two ranges of
//                       hills, a low sun with its glow, a few early stars;
//   chara/girl.png      240 x 400 with soft alpha edges: a girl in a long
//                       coat and a scarf (shapes with a 2-pixel alpha ramp);
//   sparkle_sheet.png   (in SHEET_DIR) 4 frames of 48 x 48: a four-pointed
//                       star swelling and fading, for the sparkle animation
//                       that `kel anim build` makes from demo/anim/sparkle.txt;
//   bg/night.png        1200 x 600, opaque: a night sky with the moon over a
//                       town with lit windows, wider than the screen so that
//                       the camera can look along it;
//   rule/wipe.bmp       800 x 600, 8-bit grey: the rule of a wipe from the
//                       left with a wavy edge (high values turn first).
// Usage: make_demo_pictures OUT_DIR SHEET_DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <vector>

#include "fixtures/bmp_writer.h"
#include "fixtures/png_writer.h"

namespace {

struct Colour {
  float r, g, b;
};

Colour Lerp(Colour a, Colour b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t Pack(Colour c, float alpha = 1) {
  const auto ch = [](float v) {
    return static_cast<uint32_t>(std::clamp(std::lround(v * 255), 0L, 255L));
  };
  return ch(alpha) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// Coverage of a shape from its signed distance (negative inside): a ramp
// over two pixels, so every edge is soft.
float Cover(float distance) { return std::clamp(0.5f - distance / 2, 0.0f, 1.0f); }

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float k = std::hypot((x - cx) / rx, (y - cy) / ry);
  return (k - 1) * std::min(rx, ry);
}

// A box with rounded corners.
float Box(float x, float y, float l, float t, float r, float b, float radius) {
  const float cx = (l + r) / 2, cy = (t + b) / 2;
  const float hx = (r - l) / 2 - radius, hy = (b - t) / 2 - radius;
  const float dx = std::max(std::abs(x - cx) - hx, 0.0f), dy = std::max(std::abs(y - cy) - hy, 0.0f);
  const float inside = std::min(std::max(std::abs(x - cx) - hx, std::abs(y - cy) - hy), 0.0f);
  return std::hypot(dx, dy) + inside - radius;
}

// A trapezoid from (top width at y0) to (bottom width at y1), centred on cx.
float Trapezoid(float x, float y, float cx, float y0, float w0, float y1, float w1) {
  const float t = std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f);
  const float half = (w0 + (w1 - w0) * t) / 2;
  return std::max({std::abs(x - cx) - half, y0 - y, y - y1});
}

void Write(const std::filesystem::path& file, int w, int h, const std::vector<uint32_t>& px) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << kel::test::WritePng(w, h, px);
}

std::vector<uint32_t> Sky() {
  constexpr int W = 800, H = 600;
  const Colour night{0.08f, 0.10f, 0.28f}, dusk{0.55f, 0.35f, 0.55f}, glow{1.0f, 0.62f, 0.32f};
  const Colour farHills{0.30f, 0.22f, 0.40f}, nearHills{0.12f, 0.16f, 0.22f};
  const Colour sun{1.0f, 0.92f, 0.70f};
  std::vector<uint32_t> px(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      Colour c = fy < 250 ? Lerp(night, dusk, fy / 250) : Lerp(dusk, glow, (fy - 250) / 190);
      // The sun's glow, then the sun itself.
      const float sd = std::hypot(fx - 600, fy - 400);
      c = Lerp(c, glow, 0.55f * std::exp(-sd / 120));
      c = Lerp(c, sun, Cover(sd - 46));
      // Early stars in the dark upper sky.
      const uint32_t hash = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
      if (fy < 200 && hash % 1500 == 0) c = Lerp(c, Colour{1, 1, 1}, 0.8f * (1 - fy / 200));
      // Two ranges of hills.
      const float far = 400 - 40 * std::sin(fx / 90) - 25 * std::sin(fx / 37 + 1);
      c = Lerp(c, farHills, Cover(far - fy));
      const float near = 470 - 35 * std::sin(fx / 130 + 2) - 12 * std::sin(fx / 23);
      c = Lerp(c, nearHills, Cover(near - fy));
      px[static_cast<size_t>(y) * W + x] = Pack(c);
    }
  return px;
}

std::vector<uint32_t> Girl() {
  constexpr int W = 240, H = 400;
  const Colour coat{0.20f, 0.35f, 0.62f}, coatDark{0.12f, 0.22f, 0.42f}, scarf{0.85f, 0.22f, 0.28f};
  const Colour skin{0.98f, 0.86f, 0.76f}, hair{0.30f, 0.18f, 0.12f}, boots{0.18f, 0.12f, 0.10f};
  const Colour eye{0.15f, 0.10f, 0.12f}, cheek{0.95f, 0.60f, 0.60f};
  std::vector<uint32_t> px(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      Colour c{0, 0, 0};
      float a = 0;
      // Paints a shape over what is there: its colour where it covers.
      const auto paint = [&](float distance, Colour colour) {
        const float k = Cover(distance);
        if (k <= 0) return;
        c = a > 0 ? Lerp(c, colour, k) : colour;
        a = a + (1 - a) * k;
      };
      paint(Box(fx, fy, 88, 360, 112, 398, 6), boots);
      paint(Box(fx, fy, 128, 360, 152, 398, 6), boots);
      paint(Trapezoid(fx, fy, 120, 150, 70, 370, 150), Lerp(coat, coatDark, (fy - 150) / 260));
      paint(Ellipse(fx, fy, 72, 250, 16, 70), coatDark);   // arms
      paint(Ellipse(fx, fy, 168, 250, 16, 70), coatDark);
      paint(Circle(fx, fy, 74, 318, 12), skin);             // hands
      paint(Circle(fx, fy, 166, 318, 12), skin);
      paint(Ellipse(fx, fy, 120, 80, 62, 70), hair);        // hair behind the face
      paint(Box(fx, fy, 60, 80, 180, 170, 30), hair);
      paint(Ellipse(fx, fy, 120, 92, 44, 50), skin);        // face
      paint(Ellipse(fx, fy, 120, 52, 50, 26), hair);        // fringe
      paint(Ellipse(fx, fy, 104, 96, 5, 8), eye);
      paint(Ellipse(fx, fy, 136, 96, 5, 8), eye);
      paint(Ellipse(fx, fy, 98, 114, 8, 4) + 1.5f, cheek);
      paint(Ellipse(fx, fy, 142, 114, 8, 4) + 1.5f, cheek);
      paint(Box(fx, fy, 78, 142, 162, 168, 12), scarf);     // scarf
      paint(Box(fx, fy, 130, 150, 150, 228, 8), scarf);
      px[static_cast<size_t>(y) * W + x] = Pack(c, a);
    }
  return px;
}

std::vector<uint32_t> SparkleSheet() {
  constexpr int F = 48, W = 4 * F;
  const Colour core{1, 1, 0.9f}, rim{1.0f, 0.85f, 0.45f};
  const float sizes[4] = {8, 14, 20, 12};
  std::vector<uint32_t> px(static_cast<size_t>(W) * F);
  for (int frame = 0; frame < 4; ++frame)
    for (int y = 0; y < F; ++y)
      for (int x = 0; x < F; ++x) {
        const float dx = std::abs(x + 0.5f - F / 2.0f), dy = std::abs(y + 0.5f - F / 2.0f);
        const float s = sizes[frame];
        // Four points: where |x| * |y| stays small the star reaches far.
        const float star = std::sqrt(dx * dy) * 2 + std::max(dx, dy) * 0.35f - s;
        const float halo = std::hypot(dx, dy);
        float a = Cover(star);
        a = std::max(a, 0.35f * std::exp(-halo / (s / 2)));
        const Colour c = Lerp(rim, core, std::exp(-halo / 6));
        px[static_cast<size_t>(y) * W + frame * F + x] = Pack(c, a);
      }
  return px;
}

std::vector<uint32_t> Night() {
  constexpr int W = 1200, H = 600;
  const Colour top{0.02f, 0.03f, 0.10f}, low{0.10f, 0.12f, 0.30f}, moon{0.98f, 0.96f, 0.85f};
  const Colour town{0.04f, 0.04f, 0.07f}, window{1.0f, 0.82f, 0.45f};
  std::vector<uint32_t> px(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      Colour c = Lerp(top, low, fy / 460);
      const float md = std::hypot(fx - 880, fy - 140);
      c = Lerp(c, low, 0.5f * std::exp(-md / 90));
      c = Lerp(c, moon, Cover(md - 38));
      const uint32_t hash = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
      if (fy < 420 && hash % 700 == 0) c = Lerp(c, Colour{1, 1, 1}, 0.4f + (hash >> 24) / 400.0f);
      // Houses of different heights, each with a grid of windows.
      const int house = x / 60;
      const float roof = 440 - static_cast<float>((house * 37) % 5) * 28;
      if (fy >= roof) {
        c = town;
        const int wx = x % 60, wy = static_cast<int>(fy - roof) % 36;
        const bool lit = ((house * 7 + y / 36 + wx / 20) % 3) == 0;
        if (wx > 12 && wx < 48 && wx % 20 > 4 && wy > 10 && wy < 24 && lit) c = window;
      }
      px[static_cast<size_t>(y) * W + x] = Pack(c);
    }
  return px;
}

// Grey levels as palette indices.
std::vector<uint32_t> Wipe() {
  constexpr int W = 800, H = 600;
  std::vector<uint32_t> px(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float edge = static_cast<float>(x) + 0.3f * y + 25 * std::sin(y / 40.0f);
      px[static_cast<size_t>(y) * W + x] =
          static_cast<uint32_t>(std::clamp(255 - std::lround(edge * 255 / 1030), 0L, 255L));
    }
  return px;
}

// The choice buttons' sheet: the panel as it rests (top half) and lit under
// the pointer (bottom half), 280 x 56 each, rounded, half transparent.
std::vector<uint32_t> ChoiceSheet() {
  constexpr int W = 280, H = 56;
  std::vector<uint32_t> px(static_cast<size_t>(W) * H * 2);
  for (int half = 0; half < 2; ++half)
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const float fx = x + 0.5f, fy = y + 0.5f;
        const float d = Box(fx, fy, 2, 2, W - 2, H - 2, 14);
        const float body = Cover(d), rim = Cover(std::abs(d + 2) - 1.2f);
        const Colour fill = half == 0 ? Lerp({0.10f, 0.12f, 0.30f}, {0.18f, 0.20f, 0.42f}, fy / H)
                                      : Lerp({0.55f, 0.38f, 0.12f}, {0.85f, 0.60f, 0.22f}, fy / H);
        const Colour edge = half == 0 ? Colour{0.75f, 0.80f, 1.0f} : Colour{1.0f, 0.95f, 0.75f};
        const Colour c = Lerp(fill, edge, rim);
        const float alpha = std::max(body * (half == 0 ? 0.72f : 0.88f), rim);
        px[static_cast<size_t>(half * H + y) * W + x] = alpha > 0 ? Pack(c, alpha) : 0;
      }
  return px;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_demo_pictures OUT_DIR SHEET_DIR\n";
    return 1;
  }
  const std::filesystem::path out = argv[1], sheets = argv[2];
  Write(out / "bg" / "sky.png", 800, 600, Sky());
  Write(out / "chara" / "girl.png", 240, 400, Girl());
  Write(sheets / "sparkle_sheet.png", 4 * 48, 48, SparkleSheet());
  Write(out / "bg" / "night.png", 1200, 600, Night());
  Write(sheets / "choice_sheet.png", 280, 112, ChoiceSheet());
  std::vector<uint32_t> grey(256);
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
  std::filesystem::create_directories(out / "rule");
  std::ofstream(out / "rule" / "wipe.bmp", std::ios::binary)
      << kel::test::WriteBmp(800, 600, Wipe(), kel::test::BmpBits(8, 0, grey));
  return 0;
}

// Scene changes end to end: games run headless at 100 ms a tick, their frames
// dumped at given ticks and checked pixel by pixel against the formulas: the
// cross-fade and the rule fade at their midpoints, each colour effect, the
// camera's eased position at half time on every curve (objects at depth 1000
// stay put), and half-row frames writing the rows of the tick's parity.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fixtures/bmp_writer.h"
#include "fixtures/game_run.h"
#include "fixtures/png_writer.h"
#include "fixtures/temp_dir.h"
#include "graphics/image_decode.h"
#include "script/random_table.h"

namespace kel::test {
namespace {

constexpr int kW = 800, kH = 600;

using PixelFn = std::function<uint32_t(int, int)>;

uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | static_cast<uint32_t>(r & 255) << 16 | static_cast<uint32_t>(g & 255) << 8 |
         static_cast<uint32_t>(b & 255);
}
uint32_t A(int x, int y) { return Rgb(x * 7, y * 5, x + y); }
uint32_t B(int x, int y) { return Rgb(255 - y * 3, x * 11 + 9, x * y); }

std::string Picture(int w, int h, const PixelFn& f) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = f(x, y);
  return WritePng(w, h, px);
}

int Ch(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// a + floor((b - a) * f / 128) on the colour channels.
uint32_t Mix(uint32_t a, uint32_t b, int f) {
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8)
    out |= static_cast<uint32_t>(Ch(a, s) + static_cast<int>(std::floor((Ch(b, s) - Ch(a, s)) * f /
                                                                          128.0)))
           << s;
  return out;
}

struct Frames {
  std::vector<DecodedImage> images;
  uint32_t At(size_t i, int x, int y) const {
    const DecodedImage& f = images[i];
    return f.pixels[static_cast<size_t>(y) * f.width + x] & 0xFFFFFF;
  }
};

Frames RunFrames(const TempDir& game, const std::vector<int>& ticks) {
  RunResult r;
  const std::vector<std::string> png = RunAndDumpFrames(game, 100, ticks, r);
  EXPECT_EQ(r.status, 0) << r.err;
  Frames f;
  for (size_t i = 0; i < png.size(); ++i) {
    f.images.push_back(
        DecodePng({reinterpret_cast<const uint8_t*>(png[i].data()), png[i].size()}));
    EXPECT_TRUE(f.images.back().ok()) << "tick " << ticks[i];
  }
  return f;
}

// Every 7th pixel of a frame against the formula (colour channels).
void ExpectFrame(const Frames& f, size_t i, const PixelFn& want, const std::string& what) {
  int wrong = 0;
  for (int y = 0; y < kH; y += 7)
    for (int x = 0; x < kW; x += 7)
      if (f.At(i, x, y) != (want(x, y) & 0xFFFFFF) && ++wrong <= 3)
        ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << f.At(i, x, y)
                      << " want " << (want(x, y) & 0xFFFFFF);
  EXPECT_EQ(wrong, 0) << what;
}

// a.png shown and frozen, b.png shown over it, then `fade` (an eff command).
// The script runs in tick 1, the fade holds the clock in tick 2, and from
// tick 3 on each tick is 100 ms of it: tick 7 is its midpoint.
void FadeGame(const TempDir& game, const std::string& fade) {
  game.Write("a.png", Picture(kW, kH, A));
  game.Write("b.png", Picture(kW, kH, B));
  WriteStartupScript(game, "@@TOP\n\\gvar,img,a,b\n\\scp,a\n\\l,\"a.png\"\n\\e\n"
                           "\\scp,eff\n\\c\n"
                           "\\scp,b\n\\l,\"b.png\"\n\\e\n"
                           "\\scp,eff\n" + fade + "\n");
}

TEST(SceneRun, CrossFadesAtTheirMidpoints) {
  // f = (255 - level) div 2 with level 255 - c fading in, c fading out: at
  // the start (c = 0) 0 and 127, at 500 ms (c = 127) 63 and 64. Fading in
  // ends on b, fading out stays on a.
  struct Case {
    const char* fade;
    int start, f;
    PixelFn end;
  };
  const Case cases[] = {{"\\fdi,0,1000", 0, 63, B}, {"\\fdo,0,1000", 127, 64, A}};
  for (const Case& c : cases) {
    TempDir game;
    FadeGame(game, c.fade);
    const Frames f = RunFrames(game, {2, 7, 14});
    ExpectFrame(
        f, 0, [&](int x, int y) { return Mix(A(x, y), B(x, y), c.start); },
        std::string(c.fade) + " at its start");
    ExpectFrame(f, 1, [&](int x, int y) { return Mix(A(x, y), B(x, y), c.f); }, c.fade);
    ExpectFrame(f, 2, c.end, std::string(c.fade) + " after its end");
  }
}

TEST(SceneRun, ARuleFadeAtItsMidpoint) {
  // An 8 x 6 rule scaled to the screen: each 100 x 100 block has its value.
  // At level 128 the threshold is 128 * 288 div 255 - 32 = 112 and a pixel of
  // rule value v mixes with f = clamp(8 * (v - 112), 0, 255) div 2.
  const int values[6][8] = {{0, 100, 110, 112, 113, 115, 120, 127},
                            {128, 135, 140, 143, 144, 150, 200, 255},
                            {111, 114, 116, 118, 119, 121, 123, 125},
                            {0, 255, 0, 255, 0, 255, 0, 255},
                            {112, 112, 113, 113, 114, 114, 115, 115},
                            {90, 80, 70, 60, 50, 40, 30, 20}};
  std::vector<uint32_t> idx;
  for (const auto& row : values)
    for (int v : row) idx.push_back(static_cast<uint32_t>(v));
  std::vector<uint32_t> grey(256);
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
  TempDir game;
  game.Write("rule.bmp", WriteBmp(8, 6, idx, BmpBits(8, 0, grey)));
  FadeGame(game, "\\fdi,1,1000,\"rule.bmp\"");
  const Frames f = RunFrames(game, {7});
  ExpectFrame(
      f, 0,
      [&](int x, int y) {
        const int v = values[y / 100][x / 100];
        return Mix(A(x, y), B(x, y), std::clamp(8 * (v - 112), 0, 255) / 2);
      },
      "rule fade");
}

TEST(SceneRun, EachColourEffectAtItsMidpoint) {
  // fdo kind 2: from the colour with alpha 0 to the colour, which stays. At
  // 500 ms of 1000 the colour's alpha is 255 * 127 div 255 = 127 (its colour
  // channels are the same at both ends), over the live picture b.
  const int ca = 127, cr = 0x20, cg = 0x40, cb = 0x90;
  using Channel = std::function<int(int p, int c)>;
  struct Case {
    int kind;
    Channel channel;
  };
  const Case cases[] = {
      {0, [](int p, int c) { return p * (255 - ca) / 256 + c * ca / 256; }},
      {1, [](int p, int c) { return std::min(255, p + c * ca / 255); }},
      {2, [](int p, int c) { return p * (255 - (255 - c) * ca / 255) / 256; }},
      {3,
       [](int p, int c) {
         const int f = c * ca / 255 / 2;
         return std::clamp(p + static_cast<int>(std::floor(((255 - p) - p) * f / 128.0)), 0, 255);
       }},
  };
  for (const Case& c : cases) {
    TempDir game;
    FadeGame(game, "\\fdo,2,1000,$FF204090," + std::to_string(c.kind));
    const Frames f = RunFrames(game, {7});
    ExpectFrame(
        f, 0,
        [&](int x, int y) {
          const uint32_t p = B(x, y);
          return Rgb(c.channel(Ch(p, 16), cr), c.channel(Ch(p, 8), cg), c.channel(Ch(p, 0), cb));
        },
        "colour effect " + std::to_string(c.kind));
  }
}

// The first column and row of colour in a frame, scanning from the top left
// of the area.
std::pair<int, int> Corner(const Frames& f, uint32_t colour, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (f.At(0, x, y) == colour) return {x, y};
  return {-1, -1};
}

TEST(SceneRun, TheCameraAtHalfTimeOnEveryCurve) {
  // The camera moves to (200, 0) over 1000 ms; at tick 7 it has moved 500 ms
  // (c = 512). A picture at depth 0 is drawn moved by minus the camera's
  // position, one at depth 1000 stays where it is.
  const int32_t k = static_cast<int32_t>(std::lround(std::pow(512.0, 2.4) / 16384));
  // Curve 6 draws two values a tick (x, then y) from the random table; the
  // tick's draws are the 9th and 10th since the start.
  RandomTable table;
  auto shake = [&](int draw) {
    const int64_t v = table.At(draw);
    return static_cast<int32_t>(512 * (v % 40 - 20) / 1024);
  };
  struct Case {
    int curve;
    int32_t x, y;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 100, 0},
      {3, 200 * (1024 - k) / 1024, 0},
      {4, 200 * k / 1024, 0},
      {6, 200 * (1024 - k) / 1024 + shake(9), shake(10)},
  };
  for (const Case& c : cases) {
    TempDir game;
    game.Write("red.png", Picture(100, 100, [](int, int) { return 0xFFFF0000u; }));
    game.Write("blue.png", Picture(100, 100, [](int, int) { return 0xFF0000FFu; }));
    WriteStartupScript(game, "@@TOP\n\\gvar,img,r,b\n"
                             "\\scp,r\n\\l,\"red.png\"\n\\p,300,200,0,0\n\\e\n"
                             "\\scp,b\n\\l,\"blue.png\"\n\\p,300,400,1000,0\n\\e\n"
                             "\\scp,cam\n\\mm," + std::to_string(c.curve) + "\n"
                             "\\p,200,0,1000\n");
    const Frames f = RunFrames(game, {7});
    EXPECT_EQ(Corner(f, 0xFF0000, 0, 0, kW, 380), std::make_pair(300 - c.x, 200 - c.y))
        << "curve " << c.curve;
    EXPECT_EQ(Corner(f, 0x0000FF, 0, 380, kW, kH), std::make_pair(300, 400))
        << "curve " << c.curve;
  }
}

TEST(SceneRun, HalfRowFramesWriteTheRowsOfTheTicksParity) {
  // With Interlace=1 a tick writes only rows whose parity is its own (the
  // parity flips every tick, odd in tick 1): in tick 7 the odd rows show the
  // fade at 500 ms (f = 63), the even ones still tick 6's 400 ms (c = 102,
  // level 153, f = 51).
  TempDir game;
  game.Write("GameData/System/config.txt", "Interlace=1\r\n");
  FadeGame(game, "\\fdi,0,1000");
  const Frames f = RunFrames(game, {7});
  ExpectFrame(
      f, 0, [](int x, int y) { return Mix(A(x, y), B(x, y), (y & 1) ? 63 : 51); },
      "interlaced fade");
}

}  // namespace
}  // namespace kel::test

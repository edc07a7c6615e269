// Exact pixel cases of the blend modes and operations, computed by hand from
// the formulas (S' = min(255, S*m/256 + k), a = S'_A/2, D + (T - D)*a/128).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/argb8888.h"
#include "graphics/pixel_kernels.h"
#include "surface_helpers.h"

namespace kel {
namespace {

using test::Hex;
using test::MakeSurface;

struct BlendCase {
  const char* name;
  int mode;
  int opacity;
  uint32_t multiply, add;
  bool src_transparent;  // the source surface has a pixel with alpha < 255
  uint32_t src, dst, expected;
};

// S = FF C9 65 0B, so S' = FE C8 64 0A under plain modulation (every non-zero
// channel one lower); D = FF 64 C8 14.
const BlendCase kBlendCases[] = {
    {"copy is exact", 1, 255, 0xFFFFFF, 0, true, 0xFFC9650B, 0xFF64C814, 0xFFC9650B},
    {"alpha", 2, 255, 0xFFFFFF, 0, true, 0xFFC9650B, 0xFF64C814, 0xFEC7640A},
    {"screen", 3, 255, 0xFFFFFF, 0, true, 0xFFC9650B, 0xFF64C814, 0xFFDDDD1D},
    {"multiply", 4, 255, 0xFFFFFF, 0, true, 0xFFC9650B, 0xFF64C814, 0xFD4E4E00},
    {"difference subtracts one", 5, 255, 0xFFFFFF, 0, true, 0xFFC9650B, 0xFF64C814, 0x01646309},
    {"lighten", 6, 255, 0xFFFFFF, 0, true, 0xFFC9650B, 0xFF64C814, 0xFFC7C814},
    {"darken", 7, 255, 0xFFFFFF, 0, true, 0xFFC9650B, 0xFF64C814, 0xFE64640A},
    {"mode 0 draws nothing", 0, 255, 0xFFFFFF, 0, true, 0xFFC9650B, 0xFF64C814, 0xFF64C814},
    {"mode 8 draws nothing", 8, 255, 0xFFFFFF, 0, true, 0xFFC9650B, 0xFF64C814, 0xFF64C814},
    {"only the low 7 bits of the mode count", 0x82, 255, 0xFFFFFF, 0, true, 0xFFC9650B, 0xFF64C814,
     0xFEC7640A},
    {"white alpha over black stops at 252", 2, 255, 0xFFFFFF, 0, true, 0xFFFFFFFF, 0xFF000000,
     0xFEFCFCFC},
    {"opaque source falls back to copy", 2, 255, 0xFFFFFF, 0, false, 0xFFFFFFFF, 0xFF000000,
     0xFFFFFFFF},
    {"no fallback below full opacity", 2, 254, 0xFFFFFF, 0, false, 0xFFFFFFFF, 0xFF000000,
     0xFDFAFAFA},
    {"copy at opacity 254 lowers every channel", 1, 254, 0xFFFFFF, 0, true, 0x80FF4000, 0,
     0x7FFE3F00},
    {"modulated copy", 1, 128, 0x804020, 0x000010, true, 0xFFC9650B, 0, 0x7F641911},
    {"added colour saturates", 1, 255, 0xFFFFFF, 0xFF0000, true, 0xFFC9650B, 0, 0xFEFF640A},
    {"transparent source leaves dest", 2, 255, 0xFFFFFF, 0x808080, true, 0x00FFFFFF, 0xFF123456,
     0xFF123456},
    {"source alpha 3 still mixes with a = 1", 2, 255, 0xFFFFFF, 0, true, 0x03FFFFFF, 0xFF000000,
     0xFD010101},
};

TEST(PixelOps, BlendModesGiveTheFormulaResults) {
  for (KernelLevel level : AvailableKernelLevels()) {
    SetKernelLevel(level);
    for (const auto& c : kBlendCases) {
      SCOPED_TRACE(c.name);
      TARGB8888 src, dst;
      // 18 wide so that the packed kernels and their tails both see the case.
      MakeSurface(src, 18, 2, c.src);
      if (c.src_transparent) src.SetPixel(0, 1, 0);
      src.UpdateTransparency();
      MakeSurface(dst, 18, 1, c.dst);
      src.DrawEx(&dst, 0, 0, {0, 0, 18, 1}, c.mode, c.opacity, c.multiply, c.add, {});
      for (int x = 0; x < 18; ++x) ASSERT_EQ(Hex(dst.Pixel(x, 0)), Hex(c.expected)) << "x=" << x;
    }
  }
  SetKernelLevel(BestKernelLevel());
}

struct FillCase {
  const char* name;
  int mode;
  uint32_t colour, dst, expected;
};

const FillCase kFillCases[] = {
    {"copy writes even a transparent colour", 1, 0x00123456, 0xFFFFFFFF, 0x00123456},
    {"other modes skip alpha 0", 2, 0x00123456, 0xFFFFFFFF, 0xFFFFFFFF},
    {"alpha 255 in mode 2 is a copy", 2, 0xFF123456, 0x00000000, 0xFF123456},
    {"half alpha mixes with a = 64", 2, 0x80FF0080, 0xFF00FF00, 0xBF7F7F40},
    {"opaque lighten stops short of white", 6, 0xFFFFFFFF, 0xFF000000, 0xFFFDFDFD},
    {"opaque darken stops short of black", 7, 0xFF000000, 0xFFFFFFFF, 0xFF010101},
};

TEST(PixelOps, FillModesGiveTheFormulaResults) {
  for (const auto& c : kFillCases) {
    SCOPED_TRACE(c.name);
    TARGB8888 s;
    MakeSurface(s, 10, 1, c.dst);
    s.FillRect(c.colour, c.mode, s.Bounds(), {});
    EXPECT_EQ(Hex(s.Pixel(9, 0)), Hex(c.expected));
  }
  // FillRectEx: colour = min(255, multiply + add) per channel, alpha = opacity.
  TARGB8888 s;
  MakeSurface(s, 4, 1, 0);
  s.FillRectEx(0x80F010, 0x902020, 77, 1, s.Bounds(), {});
  EXPECT_EQ(Hex(s.Pixel(0, 0)), "4DFFFF30");
}

struct EffectCase {
  const char* name;
  void (TARGB8888::*op)(TARGB8888*, uint32_t, const FloatRect&) const;
  uint32_t colour, pixel, expected;
};

const EffectCase kEffectCases[] = {
    {"tint", &TARGB8888::Tint, 0x800000FF, 0x80FF4000, 0x7F7E1F7F},
    {"add colour", &TARGB8888::AddColour, 0x800080FF, 0x80FF4000, 0xC0FF8080},
    {"invert", &TARGB8888::Invert, 0xFFFFFFFF, 0x80FF4000, 0x7F01BEFD},
    {"multiply colour", &TARGB8888::MultiplyColour, 0xFF80FF00, 0x80FF4000, 0x7F7F3F00},
    {"tint with alpha 0 keeps the picture", &TARGB8888::Tint, 0x00FFFFFF, 0x80FF4000, 0x7FFE3F00},
};

TEST(PixelOps, ColourEffectsGiveTheFormulaResults) {
  for (const auto& c : kEffectCases) {
    SCOPED_TRACE(c.name);
    TARGB8888 a, d;
    MakeSurface(a, 12, 1, c.pixel);
    MakeSurface(d, 12, 1, 0x11111111);
    (a.*c.op)(&d, c.colour, a.Bounds());
    EXPECT_EQ(Hex(d.Pixel(11, 0)), Hex(c.expected));
    // In place, as the compositor uses them.
    (a.*c.op)(&a, c.colour, a.Bounds());
    EXPECT_EQ(Hex(a.Pixel(0, 0)), Hex(c.expected));
  }
}

TEST(PixelOps, CrossFadeAndRuleFade) {
  struct Case {
    const char* name;
    bool rule;
    int level;
    uint32_t a, b, expected;
  };
  const Case cases[] = {
      {"level 255 gives A", false, 255, 0xFF000000, 0xFFFFFFFF, 0xFF000000},
      {"level 0 stops two short of B", false, 0, 0xFF000000, 0xFFFFFFFF, 0xFFFDFDFD},
      {"level 128: f = 63", false, 128, 0xFF000000, 0xFFFFFFFF, 0xFF7D7D7D},
      {"rule: level 255 gives A", true, 255, 0xFF000000, 0xFFFFFFFF, 0xFF000000},
      {"rule: level 0 writes nothing", true, 0, 0xFF000000, 0xFFFFFFFF, 0x12345678},
      {"rule: inside the ramp", true, 128, 0x7F000000, 0xFFFFFFFF, 0xBB777777},
      {"rule: below the ramp", true, 128, 0x64000000, 0xFFFFFFFF, 0x64000000},
      {"rule: above the ramp", true, 128, 0xFF000000, 0xFFFFFFFF, 0xFFFDFDFD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TARGB8888 a, b, d;
    MakeSurface(a, 10, 2, c.a);
    MakeSurface(b, 10, 2, c.b);
    MakeSurface(d, 10, 2, 0x12345678);
    if (c.rule)
      a.RuleFade(&d, &b, 0, 0, a.Bounds(), c.level);
    else
      a.CrossFade(&d, &b, 0, 0, a.Bounds(), c.level);
    EXPECT_EQ(Hex(d.Pixel(9, 1)), Hex(c.expected));
  }
}

TEST(PixelOps, HalfBlendSettlesBelowFull) {
  TARGB8888 white, d;
  MakeSurface(white, 4, 1, 0xFFFFFFFF);
  MakeSurface(d, 4, 1, 0);
  white.BlendHalf(&d, 0, 0, white.Bounds());
  EXPECT_EQ(Hex(d.Pixel(0, 0)), "7F7F7F7F");
  // 127, 190, 222, 238, 246, 250, 252, 253, then 127 + 253/2 = 253 for ever.
  for (int i = 0; i < 20; ++i) white.BlendHalf(&d, 0, 0, white.Bounds());
  EXPECT_EQ(Hex(d.Pixel(3, 0)), "FDFDFDFD");
}

TEST(PixelOps, SetAlphaShrinkAndScroll) {
  TARGB8888 s;
  MakeSurface(s, 6, 2, 0x10203040);
  s.SetAlpha(300, {0, 0, 5, 1});  // above 255 is 255; width 5 sets 4 columns
  EXPECT_EQ(Hex(s.Pixel(3, 0)), "FF203040");
  EXPECT_EQ(Hex(s.Pixel(4, 0)), "10203040");
  EXPECT_EQ(Hex(s.Pixel(0, 1)), "10203040");

  // Shrink: truncated mean of each block, alpha 0, no pair grain.
  TARGB8888 big, small;
  MakeSurface(big, 3, 2, 0xFF000000);
  big.SetPixel(0, 0, 0xFF0A1403);
  big.SetPixel(1, 0, 0xFF0B1502);
  big.SetPixel(2, 0, 0xFFFFFFFF);
  MakeSurface(small, 2, 2, 0x99999999);
  big.Shrink(&small, 1, 2, 0, 0, 3, 2, 1, 0);  // output 3 columns limited by dest
  EXPECT_EQ(Hex(small.Pixel(0, 0)), "99999999");
  EXPECT_EQ(Hex(small.Pixel(1, 0)), "00050A01");

  // Scroll: fill with the colour, draw the copy back shifted.
  TARGB8888 sc;
  MakeSurface(sc, 4, 2, 0xFF0000FF);
  sc.SetPixel(0, 0, 0xFF00FF00);
  sc.Scroll(0xFF000000, 2, 1);
  EXPECT_EQ(Hex(sc.Pixel(2, 1)), "FF00FF00");
  EXPECT_EQ(Hex(sc.Pixel(1, 1)), "FF000000");
  EXPECT_EQ(Hex(sc.Pixel(0, 0)), "FF000000");
}

// Columns written by a mode-1 copy of a source rectangle to (dx, 0) on a
// 12 x 1 destination, as a string of '#' and '.'.
std::string CopiedColumns(float dx, FloatRect src) {
  TARGB8888 s, d;
  MakeSurface(s, 8, 1, 0xFFFFFFFF);
  MakeSurface(d, 12, 1, 0);
  s.DrawEx(&d, dx, 0, src, 1, 255, 0xFFFFFF, 0, {});
  std::string r;
  for (int x = 0; x < 12; ++x) r += d.Pixel(x, 0) ? '#' : '.';
  return r;
}

TEST(PixelOps, ClippingTruncatesPositionsRoundsExtentsAndKeepsPairs) {
  struct Case {
    const char* name;
    float dx;
    FloatRect src;
    const char* columns;
  };
  const Case cases[] = {
      {"1 wide draws nothing", 0, {0, 0, 1, 1}, "............"},
      {"5 wide draws 4", 0, {0, 0, 5, 1}, "####........"},
      {"position truncated", 1.7f, {0, 0, 4, 1}, ".####......."},
      {"extent 4.5 rounds to 4", 0, {0, 0, 4.5f, 1}, "####........"},
      {"extent 5.5 rounds to 6", 0, {0, 0, 5.5f, 1}, "######......"},
      {"reversed edges are exchanged", 0, {4, 1, 0, 0}, "####........"},
      {"negative source left moves the point", 0, {-2, 0, 4, 1}, "..####......"},
      {"negative point cuts the source", -3, {0, 0, 8, 1}, "####........"},
      {"right edge clipped to the destination", 9, {0, 0, 8, 1}, ".........##."},
      {"source beyond its surface", 0, {6, 0, 20, 1}, "##.........."},
      {"wholly outside", 13, {0, 0, 8, 1}, "............"},
  };
  for (const auto& c : cases) EXPECT_EQ(CopiedColumns(c.dx, c.src), c.columns) << c.name;
}

TEST(PixelOps, AbsurdCoordinatesDrawNothingAndStaySafe) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float points[] = {1e20f, -1e20f, inf, -inf, nan, 3e9f, -3e9f};
  TARGB8888 s, d;
  MakeSurface(s, 8, 8, 0xFFFFFFFF);
  for (float p : points) {
    MakeSurface(d, 8, 8, 0);
    s.DrawEx(&d, p, p, s.Bounds(), 2, 200, 0xFFFFFF, 0, {});
    s.DrawEx(&d, 0, 0, {p, p, 8, 8}, 2, 200, 0xFFFFFF, 0, {});
    s.StretchDraw(&d, {p, 0, 8, 8}, s.Bounds(), 2, 200, 0xFFFFFF, 0, {});
    s.StretchDraw(&d, d.Bounds(), {0, p, 3, 8}, 2, 200, 0xFFFFFF, 0, {});
    d.FillRect(0x80FFFFFF, 2, {p, p, -p, -p}, {});
    s.Tint(&d, 0x80FFFFFF, {p, 0, 8, 8});
    s.CrossFade(&d, &s, p, 0, s.Bounds(), 10);
  }
  // A huge but finite rectangle is clipped, not rejected.
  MakeSurface(d, 8, 8, 0);
  d.FillRect(0xFF123456, 1, {-1e20f, -1e20f, 1e20f, 1e20f}, {});
  EXPECT_EQ(Hex(d.Pixel(7, 7)), "FF123456");
}

TEST(PixelOps, RowWindowAndInterlaceSelectRows) {
  auto rows_written = [](bool interlace, int parity, RowWindow window, float dy) {
    TARGB8888 s, d;
    MakeSurface(s, 4, 8, 0xFFFFFFFF);
    MakeSurface(d, 4, 24, 0);
    d.SetInterlace(interlace, parity);
    s.DrawEx(&d, 0, dy, s.Bounds(), 1, 255, 0xFFFFFF, 0, window);
    std::string r;
    for (int y = 0; y < 24; ++y) r += d.Pixel(0, y) ? '#' : '.';
    return r;
  };
  EXPECT_EQ(rows_written(false, 0, {}, 10), "..........########......");
  EXPECT_EQ(rows_written(true, 1, {}, 10), "...........#.#.#.#......");
  EXPECT_EQ(rows_written(true, 0, {}, 10), "..........#.#.#.#.......");
  EXPECT_EQ(rows_written(false, 0, {12, 15}, 10), "............###.........");
  EXPECT_EQ(rows_written(false, 0, {0, 5}, 10), "........................");
}

TEST(PixelOps, FillReachesOnlyTheFirst1024Rows) {
  TARGB8888 s;
  s.SetSize(4, 1200);
  EXPECT_EQ(s.Pixel(0, 1199), 0u);  // new storage is zeroed everywhere
  s.Fill(0xFFFFFFFF, s.Bounds());
  EXPECT_EQ(s.Pixel(0, 1023), 0xFFFFFFFFu);
  EXPECT_EQ(s.Pixel(0, 1024), 0u);
  EXPECT_EQ(s.Pixel(0, 1199), 0u);
}

TEST(PixelOps, StretchSamplesNearestLower) {
  TARGB8888 s, d;
  s.SetSize(100, 1);
  for (int x = 0; x < 100; ++x) s.SetPixel(x, 0, 0xFF000000u | x);
  s.UpdateTransparency();
  MakeSurface(d, 200, 2, 0);
  s.StretchDraw(&d, {0, 0, 200, 2}, s.Bounds(), 1, 255, 0xFFFFFF, 0, {});
  // Mode 1 in a stretch always writes S' (no exact-copy shortcut).
  for (int x = 0; x < 200; ++x) {
    const uint32_t v = static_cast<uint32_t>(x / 2);
    ASSERT_EQ(Hex(d.Pixel(x, 1)), Hex(0xFE000000u | (v ? v - 1 : 0))) << x;
  }
  // Equal sizes are a plain DrawEx (exact copy).
  s.StretchDraw(&d, {10, 0, 110, 1}, s.Bounds(), 1, 255, 0xFFFFFF, 0, {});
  EXPECT_EQ(Hex(d.Pixel(15, 0)), "FF000005");
  // Shrinking by 3: xstep = 100*1024/33 = 3103. Mode 2 from an opaque source
  // falls back to mode 1, which in a stretch writes S'.
  MakeSurface(d, 40, 1, 0);
  s.StretchDraw(&d, {0, 0, 33, 1}, s.Bounds(), 2, 255, 0xFFFFFF, 0, {});
  EXPECT_EQ(Hex(d.Pixel(31, 0)), Hex(0xFE000000u | (((31 * 3103) >> 10) - 1)));
  EXPECT_EQ(d.Pixel(32, 0), 0u);  // the odd last column stays undrawn
}

// A stretch clipped at one surface's edge moves the other rectangle's edge
// along the same line. The source's column x holds x + 1; a stretch writes
// S' (one lower), so a drawn pixel shows FE and its source column.
TEST(PixelOps, StretchClippingMovesTheOtherRectangleAlong) {
  struct Case {
    const char* name;
    FloatRect dst, src;
    const char* columns;  // per destination column: its source column, '.' untouched
  };
  const Case cases[] = {
      // Source 0..10 over -4..16: the visible 0..12 takes source 2..8.
      {"destination beyond both sides", {-4, 0, 16, 1}, {0, 0, 10, 1}, "223344556677"},
      // Source -5..10 over 0..6: its part from 0 on lands from 2 on.
      {"source before its surface", {0, 0, 6, 1}, {-5, 0, 10, 1}, "..0257......"},
  };
  TARGB8888 s, d;
  s.SetSize(10, 1);
  for (int x = 0; x < 10; ++x) s.SetPixel(x, 0, 0xFF000000u | static_cast<uint32_t>(x + 1));
  s.UpdateTransparency();
  for (const Case& c : cases) {
    MakeSurface(d, 12, 1, 0);
    s.StretchDraw(&d, c.dst, c.src, 1, 255, 0xFFFFFF, 0, {});
    std::string got;
    for (int x = 0; x < 12; ++x) {
      const uint32_t p = d.Pixel(x, 0);
      got += p == 0 ? '.' : (p >> 24) == 0xFE ? static_cast<char>('0' + (p & 0xFF)) : '?';
    }
    EXPECT_EQ(got, c.columns) << c.name;
  }
}

TEST(PixelOps, StretchKeepsTheFractionAndAdvancesOverSkippedRows) {
  TARGB8888 s, d;
  s.SetSize(100, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 100; ++x) s.SetPixel(x, y, 0xFF000000u | (y + 1) << 16 | (x + 1));
  s.UpdateTransparency();
  MakeSurface(d, 100, 8, 0);
  // Source 0.5 to 50.5 onto 100 columns: xstep 512, fx 512.
  // Rows doubled (ystep 512); with interlace parity 1 only odd rows are
  // written, and row j still samples source row j / 2.
  d.SetInterlace(true, 1);
  s.StretchDraw(&d, {0, 0, 100, 8}, {0.5f, 0, 50.5f, 4}, 1, 255, 0xFFFFFF, 0, {});
  const int want_cols[] = {0, 1, 1, 2, 2, 3};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(d.Pixel(i, 5) & 0xFF, static_cast<uint32_t>(want_cols[i])) << i;  // S' = S - 1
  EXPECT_EQ((d.Pixel(0, 5) >> 16) & 0xFF, 2u);  // row 5 samples source row 2 (value 3, minus 1)
  EXPECT_EQ((d.Pixel(0, 1) >> 16) & 0xFF, 0u);  // source row 0 (value 1, minus 1)
  EXPECT_EQ(d.Pixel(0, 4), 0u);                 // even rows untouched
}

TEST(PixelOps, TransparencyFlagAndStamps) {
  TARGB8888 s;
  EXPECT_TRUE(s.HasTransparency());  // empty
  MakeSurface(s, 3, 3, 0xFF000000);
  EXPECT_FALSE(s.HasTransparency());
  s.SetPixel(2, 2, 0xFE000000);
  s.UpdateTransparency();
  EXPECT_TRUE(s.HasTransparency());
  const uint32_t before = s.ChangeStamp();
  s.FillRect(0xFFFFFFFF, 1, s.Bounds(), {});
  EXPECT_EQ(s.ChangeStamp(), before);  // drawing does not take a stamp
  s.Touch();
  EXPECT_NE(s.ChangeStamp(), before);
  EXPECT_LT(s.ChangeStamp(), 0x1000000u);
}

}  // namespace
}  // namespace kel

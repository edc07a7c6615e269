// Font slots, bitmap and system fonts, and text drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "fixtures/bitmap_font_writer.h"
#include "graphics/argb8888_font.h"
#include "graphics/bitmap_font.h"
#include "platform/font_files.h"
#include "surface_helpers.h"
#include "text/cp932.h"

namespace kel {
namespace {

using test::BitmapFontWriter;
using test::Hex;
using test::MakeSurface;

std::string Sj(const char* utf8) { return text::Utf8ToCp932(utf8); }

MemoryStream Stream(const std::string& bytes) { return MemoryStream(std::string_view(bytes)); }

// Every pixel of the surface, for comparing before and after.
std::vector<uint32_t> PixelsOf(const TARGB8888& s) {
  // Reads the pixels as one block, so it relies on rows following each other without padding. The
  // cast comes before the multiplication so that the product is computed in size_t.
  return std::vector<uint32_t>(s.Pixels(), s.Pixels() + static_cast<size_t>(s.Width()) * s.Height());
}

// Bounding box of the pixels that differ from background.
struct Box {
  // The starting values are inverted so that the first differing pixel sets all four edges. With
  // no such pixel they stay as they are, and Width and Height come out negative, which the
  // greater-than checks below reject.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  // Both edges are inclusive: left 2 and right 5 make a width of 4.
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};
Box InkBox(const TARGB8888& s, uint32_t background) {
  Box b;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Pixel(x, y) != background) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}
int InkCount(const TARGB8888& s, uint32_t background) {
  int n = 0;
  // The comparison yields 0 or 1, so this adds one for each pixel that differs.
  for (uint32_t p : PixelsOf(s)) n += p != background;
  return n;
}

// --- bitmap font files ----------------------------------------------------

TEST(BitmapFontFile, DamagedFilesAreRefusedWithAReason) {
  BitmapFontWriter w(8, 8);
  w.AddSolidGlyph('A', 0, 0, 1, 5);
  // Each damaged case but the empty one is derived from these bytes with a single change, so a
  // refusal can be put down to that change.
  const std::string good = w.Bytes();
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Overwrites a 16-bit header field with the low byte first, which is the byte order of the file.
  auto with16 = [&](size_t at, uint16_t v) {
    std::string s = good;
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
    return s;
  };
  auto with8 = [&](size_t at, uint8_t v) {
    std::string s = good;
    s[at] = static_cast<char>(v);
    return s;
  };
  const Case cases[] = {
      {"empty", ""},
      {"header cut short", good.substr(0, test::kOfPages - 1)},
      {"pages cut short by a byte", good.substr(0, good.size() - 1)},
      {"cell width 0", with16(test::kOfCellWidth, 0)},
      {"cell height 0", with16(test::kOfCellHeight, 0)},
      {"page width 0", with16(test::kOfPageWidth, 0)},
      {"page height 0", with16(test::kOfPageHeight, 0)},
      {"more pages than bytes", with8(test::kOfPageCount, 255)},
      {"pages wider than the bytes", with16(test::kOfPageWidth, 0xFFFF)},
  };
  for (const Case& c : cases) {
    // The bytes are passed with an explicit length, so zero bytes inside the file do not end it
    // early.
    const BitmapFontLoad load = LoadBitmapFontData(
        {reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()});
    EXPECT_EQ(load.font, nullptr) << c.name;
    EXPECT_FALSE(load.error.empty()) << c.name;
  }
  // Extra bytes after the last page are accepted; only too few are an error.
  std::string longer = good + "trailing bytes";
  const BitmapFontLoad load =
      LoadBitmapFontData({reinterpret_cast<const uint8_t*>(longer.data()), longer.size()});
  ASSERT_NE(load.font, nullptr) << load.error;
  EXPECT_EQ(load.font->cell_width, 8);
  EXPECT_EQ(load.font->page_width, 128);
}

// One-byte codes index themselves. Lead bytes 0x81 to 0x9F lose 0x8000 and those from 0xE0 lose
// 0xC000, which closes the gap between the two ranges: 0x9FFC gives 0x1FFC and 0xE040 gives
// 0x2040. Codes in the gap, with lead byte 0x80 or outside 16 bits share index 0.
TEST(BitmapFontFile, GlyphIndexOfCodes) {
  const struct {
    int code, index;
  } cases[] = {{0x41, 0x41},      {0xFF, 0xFF},      {0x8140, 0x0140}, {0x9FFC, 0x1FFC},
               {0xE040, 0x2040},  {0xFFFF, 0x3FFF},  {0x8000, 0},      {0x80FF, 0},
               {0xA000, 0},       {0xDFFF, 0},       {-1, 0},          {0x10000, 0}};
  for (const auto& c : cases) EXPECT_EQ(BitmapGlyphIndex(c.code), c.index) << std::hex << c.code;
}

// --- bitmap font drawing ------------------------------------------------------

TARGB8888Font BitmapSlot(const BitmapFontWriter& w) {
  TARGB8888Font slot;
  const std::string bytes = w.Bytes();
  const MemoryStream s = Stream(bytes);
  // The null third argument means no vertical font. EXPECT is used because a gtest ASSERT returns
  // without a value and so cannot stand in a function that returns one.
  EXPECT_TRUE(slot.UseBitmapFont("bmp", &s, nullptr));
  return slot;
}

TEST(BitmapFontDraw, PixelsFollowThePaletteAndTheBlend) {
  // One page value per case, drawn over one destination colour.
  struct Case {
    int mode;
    uint32_t palette, text, dest, expected;
  };
  // First case: S is 255*255/256 = 254 for red and alpha, so a = 127; red becomes 254*127/128 =
  // 252 (FC) and alpha 255*127/128 = 253 (FD). Negative differences round down, not toward zero:
  // in the third case a = 63 and red goes from 32 by -32*63/128 = -15.75, taken as -16, to 16
  // (10). In the last case the palette alpha is 0, so a = 0 and the destination stays as it was.
  const Case cases[] = {
      // mode 0: S = P*T/256 per channel; then colour D + (S-D)*a/128 with a = S_A/2,
      // alpha D_A + (255-D_A)*a/128.
      {0, 0xFFFFFFFF, 0xFFFF0000, 0x00000000, 0xFDFC0000},
      {0, 0xFF808080, 0xFFFFFFFF, 0xFF000000, 0xFF7E7E7E},
      {0, 0x80FFFFFF, 0xFF00FF00, 0x00204060, 0x7D109D30},
      // mode 1: S_c = min(255, P_c + T_c)*255/256, S_A = P_A*T_A/256.
      {1, 0xFF102030, 0xFF102030, 0x00000000, 0xFD1E3E5E},
      {1, 0xFFF0F0F0, 0xFF808080, 0xFF000000, 0xFFFCFCFC},
      {1, 0x00FFFFFF, 0xFFFFFFFF, 0xFF123456, 0xFF123456},
  };
  for (const Case& c : cases) {
    BitmapFontWriter w(4, 2, 1, c.mode);
    w.SetPalette(7, c.palette);
    w.AddSolidGlyph('A', 0, 0, 1, 7);
    TARGB8888Font slot = BitmapSlot(w);
    TARGB8888 s;
    MakeSurface(s, 8, 4, c.dest);
    // The 4 by 2 glyph at (2,1) covers x 2 to 5 and y 1 to 2. The checks below read two opposite
    // corners of that box and the pixels just left and right of it.
    const auto a = slot.DrawGlyph(&s, 'A', 4, 2, c.text, false, 2, 1);
    EXPECT_EQ(a.x, 4);
    EXPECT_EQ(a.y, 2);
    EXPECT_EQ(Hex(s.Pixel(2, 1)), Hex(c.expected)) << Hex(c.palette) << " " << Hex(c.text);
    EXPECT_EQ(Hex(s.Pixel(5, 2)), Hex(c.expected));
    EXPECT_EQ(Hex(s.Pixel(1, 1)), Hex(c.dest)) << "outside the glyph box";
    EXPECT_EQ(Hex(s.Pixel(6, 1)), Hex(c.dest));
  }
}

TEST(BitmapFontDraw, PairsOfZeroValuesAreSkippedButOneZeroInAPairIsBlended) {
  BitmapFontWriter w(4, 1);
  w.SetPalette(0, 0xFF0000FF);  // entry 0 ought to be transparent; a pair of zeros is skipped anyway
  // The row splits into the pairs (0,0) and (0,9). The first is skipped whole, while the second is
  // blended whole, including its zero.
  w.AddGlyph('A', 0, 0, 1, 128, 128, {0, 0, 0, 9});
  TARGB8888Font slot = BitmapSlot(w);
  TARGB8888 s;
  MakeSurface(s, 4, 1, 0xFF000000);
  slot.DrawGlyph(&s, 'A', 4, 1, 0xFFFFFFFF, false, 0, 0);
  EXPECT_EQ(Hex(s.Pixel(0, 0)), "FF000000");
  EXPECT_EQ(Hex(s.Pixel(1, 0)), "FF000000");
  EXPECT_EQ(Hex(s.Pixel(2, 0)), "FF0000FC") << "value 0 beside a non-zero value takes palette[0]";
  // Entry 9 was not set by this test; the result shows that the writer's own palette makes it
  // opaque white.
  EXPECT_EQ(Hex(s.Pixel(3, 0)), "FFFCFCFC");
}

TEST(BitmapFontDraw, TwiceTheCellSizeDrawsEachPagePixelAsABlock) {
  BitmapFontWriter w(2, 2);
  w.SetPalette(1, 0xFFFF0000);
  w.SetPalette(2, 0xFF00FF00);
  w.SetPalette(3, 0xFF0000FF);
  w.SetPalette(4, 0xFFFFFFFF);
  // The glyph sits in a cell other than the first of the page, so a source offset that is wrong
  // would miss these four values.
  w.AddGlyph('A', 0, 3, 5, 128, 128, {1, 2, 3, 4});
  TARGB8888Font slot = BitmapSlot(w);
  TARGB8888 s;
  MakeSurface(s, 4, 4, 0xFF000000);
  const auto a = slot.DrawGlyph(&s, 'A', 4, 4, 0xFFFFFFFF, false, 0, 0);
  EXPECT_EQ(a.x, 4);
  // Each block has one flat colour, with no mixing between neighbours. Full channels read FC
  // rather than FF because the palette product gives 254 and the blend brings that to 252.
  const char* expected[4][4] = {{"FFFC0000", "FFFC0000", "FF00FC00", "FF00FC00"},
                                {"FFFC0000", "FFFC0000", "FF00FC00", "FF00FC00"},
                                {"FF0000FC", "FF0000FC", "FFFCFCFC", "FFFCFCFC"},
                                {"FF0000FC", "FF0000FC", "FFFCFCFC", "FFFCFCFC"}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Hex(s.Pixel(x, y)), expected[y][x]) << x << "," << y;
}

TEST(BitmapFontDraw, AdvancesScaleWithTheRequestedSize) {
  BitmapFontWriter w(16, 16);
  w.AddGlyph('i', 0, 0, 1, 40, 128);              // 40/128 of the cell
  w.AddGlyph(0x8140, 0, 0, 2, 128, 128);          // full-width space: advances, never drawn
  w.AddGlyph(0x20, 0, 0, 3, 64, 128);
  TARGB8888Font slot = BitmapSlot(w);
  TARGB8888 s;
  MakeSurface(s, 64, 64, 0);
  // An advance is the glyph's value times the requested size over 128, rounded down. For 'i' at 7
  // by 3 that is 40*7/128 = 2 across and 128*3/128 = 3 down; the space at 24 gives 64*24/128 = 12.
  // 'j' is not in the font and advances by nothing.
  const struct {
    int code, w, h, x, y;
  } cases[] = {{'i', 16, 16, 5, 16}, {'i', 32, 16, 10, 16}, {'i', 7, 3, 2, 3},
               {0x8140, 24, 24, 24, 24}, {0x20, 24, 24, 12, 24}, {'j', 16, 16, 0, 0}};
  for (const auto& c : cases) {
    const auto a = slot.DrawGlyph(&s, c.code, c.w, c.h, 0xFFFFFFFF, false, 0, 0);
    EXPECT_EQ(a.x, c.x) << std::hex << c.code << " at " << std::dec << c.w;
    EXPECT_EQ(a.y, c.y);
  }
  EXPECT_EQ(InkCount(s, 0), 0) << "spaces and glyphs without pixels draw nothing";
}

TEST(BitmapFontDraw, ClippedAtEverySurfaceEdge) {
  BitmapFontWriter w(4, 4);
  w.AddSolidGlyph('A', 0, 15, 15, 1);
  TARGB8888Font slot = BitmapSlot(w);
  const struct {
    int x, y, ink;
  } cases[] = {{-2, -2, 4}, {6, 6, 4}, {-4, 0, 0}, {8, 0, 0}, {-100000, 3, 0}, {3, 7, 4}, {3, 8, 0}};
  for (const auto& c : cases) {
    // A new surface for each case keeps the ink of one from being counted in the next.
    TARGB8888 s;
    MakeSurface(s, 8, 8, 0);
    slot.DrawGlyph(&s, 'A', 4, 4, 0xFFFFFFFF, false, c.x, c.y);
    EXPECT_EQ(InkCount(s, 0), c.ink) << c.x << "," << c.y;
  }
}

TEST(BitmapFontDraw, ALocationPastThePageCountAdvancesWithoutDrawing) {
  BitmapFontWriter w(4, 4);
  w.AddGlyph('A', 3, 0, 1, 128, 128);  // page 3 of a one-page font
  TARGB8888Font slot = BitmapSlot(w);
  TARGB8888 s;
  MakeSurface(s, 8, 8, 0);
  // The advance comes from the glyph's own values, so it stays 128*4/128 = 4 although there is no
  // page to read pixels from.
  const auto a = slot.DrawGlyph(&s, 'A', 4, 4, 0xFFFFFFFF, false, 0, 0);
  EXPECT_EQ(a.x, 4);
  EXPECT_EQ(InkCount(s, 0), 0);
}

// --- the slot table and DrawText ---------------------------------------------

TEST(FontSlots, EverySlotStartsAsTheDefaultSystemFont) {
  TFontSlots fonts;
  for (int n = 0; n < kFontSlots; ++n) {
    EXPECT_EQ(fonts.Slot(n).Name(), Sj("ＭＳ ゴシック"));
    ASSERT_NE(fonts.Slot(n).System(), nullptr);
    EXPECT_EQ(fonts.Slot(n).System()->Style(), 0);
    EXPECT_EQ(fonts.Slot(n).CellWidth(), 32);
  }
  // Addresses are compared because a number outside the table has to give slot 0 itself, not an
  // equal copy.
  EXPECT_EQ(&fonts.Slot(8), &fonts.Slot(0));
  EXPECT_EQ(&fonts.Slot(-1), &fonts.Slot(0));
}

TEST(FontSlots, BothStreamsAbsentChangesNothing) {
  TFontSlots fonts;
  // Having no stream at all returns false just as a damaged one does; in both cases the system
  // font has to survive, so the new font must be loaded before the old one is dropped.
  EXPECT_FALSE(fonts.Slot(2).UseBitmapFont("x", nullptr, nullptr));
  EXPECT_NE(fonts.Slot(2).System(), nullptr);
  std::string error;
  const MemoryStream bad = Stream("short");
  EXPECT_FALSE(fonts.Slot(2).UseBitmapFont("x", &bad, nullptr, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_NE(fonts.Slot(2).System(), nullptr) << "a damaged file leaves the slot as it was";
}

// Slot 3 has only 'A' and slot 0 only 'B', in different colours, so the colour of a pixel tells
// which slot drew it. The fallback is made per character, not for the whole string.
TEST(DrawText, AGlyphMissingFromASlotIsDrawnWithSlotZero) {
  TFontSlots fonts;
  BitmapFontWriter zero(4, 4), three(4, 4);
  zero.SetPalette(1, 0xFFFF0000);
  zero.AddSolidGlyph('B', 0, 0, 2, 1);
  three.SetPalette(1, 0xFF00FF00);
  three.AddSolidGlyph('A', 0, 0, 1, 1);
  const std::string zb = zero.Bytes(), tb = three.Bytes();
  const MemoryStream zs = Stream(zb), ts = Stream(tb);
  ASSERT_TRUE(fonts.Slot(0).UseBitmapFont("zero", &zs, nullptr));
  ASSERT_TRUE(fonts.Slot(3).UseBitmapFont("three", &ts, nullptr));
  TARGB8888 s;
  MakeSurface(s, 16, 4, 0);
  const TextExtent e = DrawText(&s, fonts, "AB", 4, 4, 0xFFFFFFFF, 3, false, 0, 0);
  EXPECT_EQ(e.width, 8);
  EXPECT_EQ(e.height, 4);
  EXPECT_EQ(Hex(s.Pixel(0, 0)), "FD00FC00") << "A from slot 3";
  EXPECT_EQ(Hex(s.Pixel(4, 0)), "FDFC0000") << "B from slot 0";
  // A character neither slot has takes no space.
  EXPECT_EQ(DrawText(&s, fonts, "ACB", 4, 4, 0, 3, false, 0, 0).width, 8);
}

TEST(DrawText, VerticalTextUsesTheVerticalFontAndSumsTheYAdvances) {
  TFontSlots fonts;
  BitmapFontWriter h(4, 4), v(4, 4);
  h.SetPalette(1, 0xFFFF0000);
  h.AddSolidGlyph('A', 0, 0, 1, 1);
  v.SetPalette(1, 0xFF0000FF);
  // At size 4 the advances of 'A' are 96*4/128 = 3 across and 64*4/128 = 2 down, while its box is
  // still 4 high. The characters therefore start at y 0, 2 and 4 and overlap; the width is that of
  // 'B', 128*4/128 = 4.
  v.AddGlyph('A', 0, 0, 1, 96, 64, std::vector<uint8_t>(16, 1));
  v.AddGlyph('B', 0, 0, 2, 128, 128, std::vector<uint8_t>(16, 1));
  const std::string hb = h.Bytes(), vb = v.Bytes();
  const MemoryStream hs = Stream(hb), vs = Stream(vb);
  ASSERT_TRUE(fonts.Slot(0).UseBitmapFont("f", &hs, &vs));
  TARGB8888 s;
  MakeSurface(s, 8, 16, 0);
  const TextExtent e = DrawText(&s, fonts, "AAB", 4, 4, 0xFFFFFFFF, 0, true, 2, 0);
  EXPECT_EQ(e.width, 4) << "the last character's x advance";
  EXPECT_EQ(e.height, 2 + 2 + 4);
  EXPECT_EQ(Hex(s.Pixel(2, 0)), "FD0000FC") << "drawn from the vertical font";
  // Rows 0 and 7 are each covered by one character only, so both show the result of a single
  // blend. Row 8 lies just past the column's total height.
  EXPECT_EQ(Hex(s.Pixel(2, 7)), "FD0000FC");
  EXPECT_EQ(Hex(s.Pixel(2, 8)), "00000000");
}

TEST(DrawText, EmptySurfaceOrEmptyStringGivesNothing) {
  TFontSlots fonts;
  TARGB8888 empty;
  // An unsized surface gives no extent even though the string has characters, so text can only be
  // measured against a surface that has pixels.
  EXPECT_EQ(DrawText(&empty, fonts, "abc", 24, 24, 0xFFFFFFFF, 0, false, 0, 0).width, 0);
  EXPECT_EQ(DrawText(nullptr, fonts, "abc", 24, 24, 0xFFFFFFFF, 0, false, 0, 0).width, 0);
  TARGB8888 s;
  MakeSurface(s, 8, 8, 0);
  const TextExtent e = DrawText(&s, fonts, "", 24, 24, 0xFFFFFFFF, 0, false, 0, 0);
  EXPECT_EQ(e.width, 0);
  EXPECT_EQ(e.height, 0);
}

// --- system fonts -----------------------------------------------------------

TEST(SystemFont, TheWindowsJapaneseNamesFindTheIpaFonts) {
  // The aliases are installed first because the lookups below use the Windows family names. The
  // expected files have to be present on the machine that runs the test.
  platform::InstallFontAliases();
  const struct {
    const char* family;
    const char* file;
  } cases[] = {{"ＭＳ ゴシック", "ipag.ttf"},
               {"ＭＳ Ｐゴシック", "ipagp.ttf"},
               {"ＭＳ 明朝", "ipam.ttf"},
               {"MS Gothic", "ipag.ttf"}};
  for (const auto& c : cases) {
    const platform::FontFace face = platform::FindFontFace(c.family, false, false);
    ASSERT_FALSE(face.path.empty()) << c.family;
    // canonical follows symbolic links, so the name of the real font file is compared. It throws
    // for a path that does not exist, which is why the empty path is ruled out first.
    EXPECT_EQ(std::filesystem::canonical(face.path).filename().string(), c.file) << c.family;
  }
}

TEST(SystemFont, MeasuringWithAlphaZeroSumsAdvancesAndLeavesTheSurface) {
  TFontSlots fonts;
  TARGB8888 s;
  MakeSurface(s, 100, 40, 0xFF336699);
  const std::vector<uint32_t> before = PixelsOf(s);
  // Alpha 0 in the text colour switches drawing off, whatever the other channels hold. The width
  // is three full-width characters of 24, 72 in all.
  const TextExtent e = DrawText(&s, fonts, Sj("日本語"), 24, 24, 0x00FFFFFF, 0, false, 0, 0);
  EXPECT_EQ(e.width, 72);
  EXPECT_EQ(e.height, 24);
  EXPECT_EQ(PixelsOf(s), before);
}

// Half-width characters advance by half the requested width rounded down, so 25 gives 12, and
// full-width ones by all of it; the height is the one requested. Most of these strings are larger
// than the 8 by 8 surface, which shows that measuring is not clipped to it.
TEST(SystemFont, AdvancesOfHalfAndFullWidthCharactersAndSpaces) {
  TFontSlots fonts;
  TARGB8888 s;
  MakeSurface(s, 8, 8, 0);
  const struct {
    const char* text;
    int w, h, width, height;
  } cases[] = {
      {" ", 24, 24, 12, 24},       {" ", 25, 30, 12, 30},       {"　", 24, 24, 24, 24},
      {"a", 24, 24, 12, 24},       {"aあ", 24, 24, 36, 24},     {"あ", 20, 30, 20, 30},
      {"ｱ", 24, 24, 12, 24},       {"a b", 24, 24, 36, 24},
  };
  for (const auto& c : cases) {
    const TextExtent e = DrawText(&s, fonts, Sj(c.text), c.w, c.h, 0, 0, false, 0, 0);
    EXPECT_EQ(e.width, c.width) << c.text << " at " << c.w << "x" << c.h;
    EXPECT_EQ(e.height, c.height) << c.text;
  }
}

TEST(SystemFont, CoverageBlendsTowardTheColourIncludingAlpha) {
  // A filled square: its inside has full coverage (64), f = 127, so over
  // transparent black every channel reaches 255 * 127 / 128 = 253; coverage
  // 0 leaves pixels untouched.
  TFontSlots fonts;
  TARGB8888 s;
  MakeSurface(s, 48, 48, 0);
  DrawText(&s, fonts, Sj("■"), 32, 32, 0xFFFFFFFF, 0, false, 8, 8);
  const Box b = InkBox(s, 0);
  // Confirms that a solid shape was drawn before its middle is read; an empty box has a negative
  // width and stops the test here.
  ASSERT_GT(b.Width(), 16);
  EXPECT_EQ(Hex(s.Pixel((b.left + b.right) / 2, (b.top + b.bottom) / 2)), "FDFDFDFD");
  EXPECT_EQ(Hex(s.Pixel(0, 0)), "00000000");
  // Over opaque white, a black half-transparent colour: D + (C - D) * 127 / 128.
  MakeSurface(s, 48, 48, 0xFFFFFFFF);
  DrawText(&s, fonts, Sj("■"), 32, 32, 0x80000000, 0, false, 8, 8);
  // Alpha moves toward the colour's own alpha: 255 + (128-255)*127/128, rounded down, is 128 (80),
  // and the other channels go from 255 to 1. The colour's alpha does not weaken the blend, and the
  // box found above still holds because glyph, size and position are the same.
  EXPECT_EQ(Hex(s.Pixel((b.left + b.right) / 2, (b.top + b.bottom) / 2)), "80010101");
}

TEST(SystemFont, AGlyphIsRasterisedOncePerSizeAndDirection) {
  TFontSlots fonts;
  TSystemFont* sf = fonts.Slot(0).System();
  TARGB8888 s;
  MakeSurface(s, 200, 200, 0);
  // Six characters but three different ones, so a count of 3 already shows reuse within one
  // string.
  const std::string page = Sj("あいうあいう");
  DrawText(&s, fonts, page, 24, 24, 0xFFFFFFFF, 0, false, 0, 0);
  EXPECT_EQ(sf->Rasterised(), 3);
  DrawText(&s, fonts, page, 24, 24, 0xFF00FFFF, 0, false, 0, 30);
  DrawText(&s, fonts, page, 24, 24, 0, 0, false, 0, 60);
  EXPECT_EQ(sf->Rasterised(), 3) << "colour and measuring use the cached glyphs";
  DrawText(&s, fonts, page, 30, 24, 0xFFFFFFFF, 0, false, 0, 90);
  // The counter is a running total. A change of width alone brings three new glyphs, and the
  // vertical direction three more at a size already cached horizontally.
  EXPECT_EQ(sf->Rasterised(), 6);
  DrawText(&s, fonts, page, 24, 24, 0xFFFFFFFF, 0, true, 100, 0);
  EXPECT_EQ(sf->Rasterised(), 9);
}

TEST(SystemFont, BoldAndItalicChangeTheInk) {
  TFontSlots fonts;
  const std::string text = Sj("亜I");
  // Puts the given style into slot 1, draws on a new surface and returns the ink count. The text
  // colour is opaque white over 0, so any pixel touched differs from the background.
  auto draw = [&](int style, Box* box) {
    fonts.Slot(1).UseSystemFont(fonts.Library(), Sj("ＭＳ ゴシック"), style, false);
    TARGB8888 s;
    MakeSurface(s, 80, 40, 0);
    DrawText(&s, fonts, text, 32, 32, 0xFFFFFFFF, 1, false, 4, 4);
    if (box) *box = InkBox(s, 0);
    return InkCount(s, 0);
  };
  Box normal_box, italic_box;
  const int normal = draw(0, &normal_box);
  const int bold = draw(kFontBold, nullptr);
  const int italic = draw(kFontItalic, &italic_box);
  // Asks for more than a tenth of extra ink, so that a few changed edge pixels do not pass for
  // bold.
  EXPECT_GT(bold, normal + normal / 10);
  EXPECT_GT(italic_box.right, normal_box.right) << "the slant leans the top to the right";
  EXPECT_GT(italic, 0);
}

TEST(SystemFont, VerticalTextTakesVerticalFormsAndTurnsOneByteCharacters) {
  TFontSlots fonts;
  // The 32-pixel cell starts at (16,16) on a 64 by 64 surface, which leaves 16 pixels free on each
  // side, so a turned or shifted glyph is not cut off at the edge and the box shows its real
  // shape.
  auto box = [&](const char* text, bool vertical) {
    TARGB8888 s;
    MakeSurface(s, 64, 64, 0);
    DrawText(&s, fonts, Sj(text), 32, 32, 0xFFFFFFFF, 0, vertical, 16, 16);
    return InkBox(s, 0);
  };
  // The long-vowel mark is a horizontal bar across and a vertical bar down.
  const Box across = box("ー", false), down = box("ー", true);
  EXPECT_GT(across.Width(), 3 * across.Height());
  EXPECT_GT(down.Height(), 3 * down.Width());
  // "l" lies on its side in a column.
  const Box l_across = box("l", false), l_down = box("l", true);
  EXPECT_GT(l_across.Height(), 2 * l_across.Width());
  EXPECT_GT(l_down.Width(), 2 * l_down.Height());
  // The ideographic full stop moves to the upper right of its cell.
  const Box stop_across = box("。", false), stop_down = box("。", true);
  EXPECT_LT(stop_down.top, stop_across.top);
  EXPECT_GT(stop_down.left, stop_across.left);
  // Vertical advances: along the column by the glyph width parameter.
  TARGB8888 s;
  MakeSurface(s, 8, 8, 0);
  const TextExtent e = DrawText(&s, fonts, Sj("あい"), 24, 20, 0, 0, true, 0, 0);
  EXPECT_EQ(e.width, 24);
  // Two characters advance 24 each, giving 48; using the height parameter of 20 would have given
  // 40.
  EXPECT_EQ(e.height, 48);
}

TEST(SystemFont, ALoneLeadByteAtTheEndIsOneUnknownCharacter) {
  TFontSlots fonts;
  TARGB8888 s;
  MakeSurface(s, 100, 40, 0);
  // 0x82 opens a two-byte character in CP932, and here nothing follows it. Decoding must neither
  // read past the end nor drop the byte.
  const std::string text = std::string("a") + '\x82';
  const TextExtent e = DrawText(&s, fonts, text, 24, 24, 0xFFFFFFFF, 0, false, 0, 0);
  EXPECT_GT(e.width, 12) << "the lead byte takes a character's place";
  // The placeholder's width depends on the face, so only a range is checked: more than the 12 of
  // 'a', and at most one full-width cell beyond it.
  EXPECT_LE(e.width, 12 + 24);
  // The same byte in the middle is the lead of a two-byte character.
  const TextExtent two = DrawText(&s, fonts, text + "\xA0", 24, 24, 0, 0, false, 0, 0);
  // 0x82 0xA0 is one full-width character, so the width is exactly 12 + 24 = 36.
  EXPECT_EQ(two.width, 12 + 24);
}

TEST(SystemFont, ZeroAndAbsurdSizesAreCapped) {
  TFontSlots fonts;
  TARGB8888 s;
  MakeSurface(s, 64, 64, 0);
  const struct {
    int w, h;
  } zero[] = {{0, 0}, {0, 24}, {24, 0}, {-5, -5}, {INT32_MIN, 24}};
  // One dimension of zero or less is enough to make the whole extent 0 wide, even when the other
  // is valid. INT32_MIN is included because negating it overflows.
  for (const auto& c : zero) {
    const TextExtent e = DrawText(&s, fonts, Sj("あa "), c.w, c.h, 0xFFFFFFFF, 0, false, 0, 0);
    EXPECT_EQ(e.width, 0) << c.w << "x" << c.h;
    EXPECT_EQ(InkCount(s, 0), 0);
  }
  // Width and height are capped separately, and the reported extent uses the capped size rather
  // than the requested one.
  const TextExtent big = DrawText(&s, fonts, Sj("あ"), INT32_MAX, 100000, 0xFFFFFFFF, 0, false,
                                  0, 0);
  EXPECT_EQ(big.width, kMaxGlyphSize);
  EXPECT_EQ(big.height, kMaxGlyphSize);
  // The second character would start at INT32_MAX + 24, which does not fit in 32 bits. The extent
  // must still be 2*24 = 48, independent of where the text is placed.
  const TextExtent far = DrawText(&s, fonts, Sj("ああ"), 24, 24, 0xFFFFFFFF, 0, false, INT32_MAX,
                                  INT32_MIN);
  EXPECT_EQ(far.width, 48);
}

}  // namespace
}  // namespace kel

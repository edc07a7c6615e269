// Message windows end to end: a msg object in a game run headless with a
// bitmap font, its frames dumped at given ticks: how many characters show
// after a time at the message speed, where a wait tag pauses, where lines
// break, where ruby sits, a colour tag and its closing tag, a click that
// scrolls a full page, and the glyph pixels from the font's palette and the
// blend formulas.
#include <gtest/gtest.h>

#include <map>

#include "fixtures/game_run.h"
#include "fixtures/temp_dir.h"
#include "fixtures/text_rig.h"
#include "graphics/image_decode.h"
#include "platform/false_warnings.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// The window's text area on screen.
constexpr int kLeft = 100, kTop = 200;

struct Frames {
  std::map<int, DecodedImage> images;
  uint32_t At(int tick, int x, int y) const {
    const DecodedImage& f = images.at(tick);
    return f.pixels[static_cast<size_t>(y) * f.width + x];
  }
};

// One channel of an alpha blend: D + floor((T - D) * a / 128).
int Mix(int t, int d, int a) { return d + ((t - d) * a >> 7); }

// The screen pixel of coded glyph value v drawn in text colour `text`: the
// glyph is mixed into the window's text surface (background 0x444444, alpha
// 0), which the window draws onto the black screen in mode 2 at opacity 255.
uint32_t GlyphOnScreen(int v, uint32_t text) {
  const uint32_t palette = 0xFF00FFFFu | static_cast<uint32_t>(8 * v) << 16;
  int out[4];
  const int glyphAlpha = 255 * static_cast<int>(text >> 24) >> 8;  // palette alpha is 255
  const int a1 = glyphAlpha >> 1;
  const int surfaceAlpha = Mix(255, 0, a1);
  const int a2 = (surfaceAlpha * 255 >> 8) >> 1;
  for (int c = 0; c < 3; ++c) {
    const int p = static_cast<int>((palette >> (8 * c)) & 0xFF);
    const int t = static_cast<int>((text >> (8 * c)) & 0xFF);
    const int surface = Mix(p * t >> 8, 0x44, a1);
    out[c] = Mix(surface * 255 >> 8, 0, a2);
  }
  out[3] = 255;
  return static_cast<uint32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

// The character at a screen pixel: the coded glyph whose white pixel it is.
std::string CharAt(const Frames& f, int tick, int x, int y) {
  const uint32_t p = f.At(tick, x, y);
  for (size_t i = 0; i < TextRig::Known().size(); ++i)
    if (GlyphOnScreen(static_cast<int>(i) + 1, 0xFFFFFFFF) == p ||
        GlyphOnScreen(static_cast<int>(i) + 1, 0xFFFF0000) == p)
      return text::Cp932ToUtf8(TextRig::Known()[i]);
  return ".";
}

// The full-width cells of a text row (24-pixel cells from the area's left).
std::string Row(const Frames& f, int tick, int row, int cells) {
  std::string out;
  for (int k = 0; k < cells; ++k) out += CharAt(f, tick, kLeft + 24 * k + 12, kTop + 24 * row + 12);
  return out;
}

// One-byte characters shown in the first row (12-pixel cells).
int TypedInRow(const Frames& f, int tick) {
  int n = 0;
  for (int k = 0; k < 20; ++k) n += CharAt(f, tick, kLeft + 12 * k + 6, kTop + 12) != ".";
  return n;
}

class MessageRun : public ::testing::Test {
 protected:
  MessageRun() {
    game_.Write("system/font/Coded.of", CodedFontFile(24));
    game_.Write("system/font/Ruby.of", CodedFontFile(12));
    game_.Write("GameData/System/config.txt",
                "Font[0].Name=Coded\r\nFont[7].Name=Ruby\r\nMessageSpeed=10\r\n");
  }
  // The window at (100, 200) with a 240 x height text area, typing text at
  // 24 x 24.
  Frames Run(const std::string& text, const std::vector<int>& ticks, int height = 120,
             const std::string& input = {}) {
    WriteStartupScript(game_, "@@TOP\n\\gvar,msg,m\n\\scp,m\n\\p,100,200,0,0\n\\ts,240," +
                                  std::to_string(height) + "\n\\e\n\\t,[s,24,24]" + text +
                                  "\n\\msg\n\\clk\n");
    std::vector<std::string> args = {"--tick-ms", "10", "--frames",
                                     std::to_string(ticks.back() + 1)};
    if (!input.empty()) {
      game_.Write("input.txt", input);
      args.insert(args.end(), {"--input", (game_.path() / "input.txt").string()});
    }
    for (int t : ticks) {
      KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
      const fs::path png = game_.path() / ("f" + std::to_string(t) + ".png");
      KEL_GCC12_FALSE_WARNING_END
      args.insert(args.end(), {"--dump-frame", std::to_string(t) + ":" + png.string()});
    }
    const RunResult r = RunGameHeadless(game_, args);
    EXPECT_EQ(r.status, 0) << r.err;
    Frames f;
    for (int t : ticks) {
      KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
      const std::string bytes = ReadFileBytes(game_.path() / ("f" + std::to_string(t) + ".png"));
      KEL_GCC12_FALSE_WARNING_END
      f.images[t] = DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
      EXPECT_TRUE(f.images[t].ok()) << "tick " << t;
    }
    return f;
  }
  TempDir game_;
};

TEST_F(MessageRun, CharactersTypedAtGivenTicksAndTheWaitTagsPause) {
  // The script runs in tick 1; from tick 2 on every 10 ms tick types one
  // character at a speed of 10 ms. The wait tag is read in tick 5, and its
  // 500 ms run from tick 6 to tick 55.
  struct Typed {
    int tick, typed;
  };
  const struct {
    const char* text;
    std::vector<Typed> typed;
  } cases[] = {
      {"abcdef", {{1, 0}, {2, 1}, {3, 2}, {5, 4}, {7, 6}, {9, 6}}},
      {"abc[w,500]def", {{4, 3}, {5, 3}, {30, 3}, {55, 3}, {56, 4}, {58, 6}}},
  };
  for (const auto& c : cases) {
    std::vector<int> ticks;
    for (const Typed& t : c.typed) ticks.push_back(t.tick);
    const Frames f = Run(c.text, ticks);
    for (const Typed& t : c.typed)
      EXPECT_EQ(TypedInRow(f, t.tick), t.typed) << c.text << " at tick " << t.tick;
  }
}

TEST_F(MessageRun, LinesBreakByTheKinsokuRules) {
  const Frames f = Run("あいうえおかきく」」け「こ", {40});
  EXPECT_EQ(Row(f, 40, 0, 10), "あいうえおかきく」.");
  EXPECT_EQ(Row(f, 40, 1, 10), "」け「こ......");
}

TEST_F(MessageRun, RubySitsCentredOverItsBase) {
  const Frames f = Run("[p,0,24][rb,漢字,かんじ]あ", {20});
  EXPECT_EQ(Row(f, 20, 1, 4), "漢字あ.");
  // 8 pixels above the base line, (48 - 30) / 2 = 9 from the base's left.
  EXPECT_EQ(CharAt(f, 20, kLeft + 9 + 1, kTop + 17), "か");
  EXPECT_EQ(CharAt(f, 20, kLeft + 21 + 6, kTop + 17), "ん");
  EXPECT_EQ(CharAt(f, 20, kLeft + 33 + 11, kTop + 23), "じ");
  EXPECT_EQ(CharAt(f, 20, kLeft + 8, kTop + 17), ".");
  EXPECT_EQ(CharAt(f, 20, kLeft + 45, kTop + 17), ".");
}

TEST_F(MessageRun, AColourTagAndItsClosingTagRestoreTheColourAndGlyphPixelsFollowThePalette) {
  const Frames f = Run("[c,$ffff0000]あい[c]うえ", {20});
  const struct {
    int cell;
    int glyph;  // index + 1 in the coded font
    uint32_t colour;
  } cases[] = {{0, 1, 0xFFFF0000}, {1, 2, 0xFFFF0000}, {2, 3, 0xFFFFFFFF}, {3, 4, 0xFFFFFFFF}};
  for (const auto& c : cases)
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{23, 23}, std::pair{11, 7}})
      EXPECT_EQ(f.At(20, kLeft + 24 * c.cell + dx, kTop + dy), GlyphOnScreen(c.glyph, c.colour))
          << "cell " << c.cell << " +" << dx << "," << dy;
  EXPECT_EQ(f.At(20, kLeft + 96, kTop + 12), 0xFF000000u) << "nothing past the text";
}

TEST_F(MessageRun, AClickScrollsAFullPage) {
  // Two lines fit; the third waits for the click of tick 60 (input counts
  // from 500 ms after the start).
  const Frames f = Run("あ[n]い[n]う", {50, 59, 62}, 48, "60 click 5 5\n");
  EXPECT_EQ(Row(f, 50, 0, 1) + Row(f, 50, 1, 1), "あい");
  EXPECT_EQ(Row(f, 59, 0, 1) + Row(f, 59, 1, 1), "あい") << "the full page waits";
  EXPECT_EQ(Row(f, 62, 0, 1) + Row(f, 62, 1, 1), "いう");
}

}  // namespace
}  // namespace kel::test

// Assigning font slots from the settings.
#include <gtest/gtest.h>

#include <map>

#include "fixtures/bitmap_font_writer.h"
#include "graphics/font_setup.h"
#include "text/cp932.h"

namespace kel {
namespace {

// Contents are keyed by the full backslashed path that is asked for; opened and logged keep the
// requests and messages in call order.
struct Files {
  std::map<std::string, std::string> bytes;
  std::vector<std::string> opened, logged;
  bool throws = false;

  // Both callbacks capture this, so the struct has to stay in place for as long as the returned
  // FontSetupIo is used.
  FontSetupIo Io() {
    FontSetupIo io;
    io.open = [this](std::string_view name) -> GameFileRead {
      opened.emplace_back(name);
      // The name is recorded before this point, so failed and missing reads count as opened too.
      // The failure travels as a Failed result, not as an exception; a missing file gives a
      // default result instead.
      if (throws) return GameFileRead::Failed("pack read failed");
      auto it = bytes.find(std::string(name));
      if (it == bytes.end()) return {};
      return {MemoryStream(std::string_view(it->second)), {}};
    };
    io.log = [this](const std::string& line) { logged.push_back(line); };
    return io;
  }
};

std::string GoodFont() {
  test::BitmapFontWriter w(16, 16);
  w.AddSolidGlyph('A', 0, 0, 1, 1);
  return w.Bytes();
}

// With the default name in each slot, a test that changes one setting sees the effects of that
// slot alone.
std::array<TFontSetting, kFontSlots> Settings() {
  std::array<TFontSetting, kFontSlots> s;
  for (auto& f : s) f.Name = DefaultFontName();
  return s;
}

// A file named after the font supplies the horizontal font, and one with @ before the name the
// vertical font; either alone is enough. Slot 3 shows that blanks around the name are dropped
// before the path is built.
TEST(FontSetup, NamesWithFontFilesBecomeBitmapFonts) {
  Files files;
  files.bytes["system\\font\\Pix.of"] = GoodFont();
  files.bytes["system\\font\\@Tate.of"] = GoodFont();
  TFontSlots fonts;
  auto settings = Settings();
  settings[1].Name = "Pix";
  settings[2].Name = "Tate";
  settings[3].Name = " Pix ";
  ApplyFontSettings(fonts, settings, nullptr, files.Io());
  for (int n : {1, 3}) {
    ASSERT_NE(fonts.Slot(n).Bitmap(), nullptr) << n;
    EXPECT_NE(fonts.Slot(n).Bitmap()->Horizontal(), nullptr);
    EXPECT_EQ(fonts.Slot(n).Bitmap()->Vertical(), nullptr);
    EXPECT_EQ(fonts.Slot(n).CellWidth(), 16);
  }
  ASSERT_NE(fonts.Slot(2).Bitmap(), nullptr);
  EXPECT_EQ(fonts.Slot(2).Bitmap()->Horizontal(), nullptr);
  EXPECT_NE(fonts.Slot(2).Bitmap()->Vertical(), nullptr);
  EXPECT_EQ(fonts.Slot(2).CellHeight(), 16) << "the vertical font's cell when there is no other";
  EXPECT_NE(fonts.Slot(0).System(), nullptr);
  EXPECT_TRUE(files.logged.empty());
}

TEST(FontSetup, DamagedOrUnreadableFilesFallBackToTheSystemFontAndAreLogged) {
  for (bool throws : {false, true}) {
    Files files;
    std::string bad = GoodFont();
    // Cutting ten bytes off the end leaves a file that opens but does not load. The second round
    // never gets to these bytes, since open fails first.
    bad.resize(bad.size() - 10);
    files.bytes["system\\font\\Pix.of"] = bad;
    files.throws = throws;
    TFontSlots fonts;
    auto settings = Settings();
    settings[4].Name = "Pix";
    ApplyFontSettings(fonts, settings, nullptr, files.Io());
    ASSERT_NE(fonts.Slot(4).System(), nullptr) << throws;
    EXPECT_EQ(fonts.Slot(4).System()->FaceName(), "Pix");
    ASSERT_EQ(files.logged.size(), 1u);
    EXPECT_NE(files.logged[0].find("Pix"), std::string::npos) << text::Cp932ToUtf8(files.logged[0]);
    // rfind with position 0 can match only at the start, which makes this a prefix check. The log
    // line is CP932, so the expected text is converted first.
    EXPECT_EQ(files.logged[0].rfind(text::Utf8ToCp932("ビットマップフォントの読み込みに失敗しました："), 0), 0u);
  }
}

TEST(FontSetup, EmptyNamesTakeTheFirstListedFaceOrTheDefault) {
  Files files;
  TFontSlots fonts;
  // Comparing addresses shows whether the font object was replaced, which an equal face name would
  // not.
  TSystemFont* before = fonts.Slot(0).System();
  auto settings = Settings();
  settings[0].Name = "  ";
  settings[5].Name = "";
  // Slot 0 has only blanks and an empty face list, so it gets the default face and its setting
  // stays as written; slot 5 takes the first face of its own list.
  FontFaceLists lists;
  lists[5] = {text::Utf8ToCp932("ＭＳ 明朝"), "Other"};
  ApplyFontSettings(fonts, settings, &lists, files.Io());
  EXPECT_EQ(fonts.Slot(0).System(), before) << "the default face is already there";
  EXPECT_EQ(settings[0].Name, "  ");
  EXPECT_EQ(settings[5].Name, text::Utf8ToCp932("ＭＳ 明朝")) << "written back into the setting";
  EXPECT_EQ(fonts.Slot(5).Name(), text::Utf8ToCp932("ＭＳ 明朝"));
  EXPECT_EQ(files.opened.size(), 2u) << "the two font files of slot 5 only";
}

TEST(FontSetup, StylesMapToBoldAndItalicAndAStyleChangeAlonePicksANewFont) {
  Files files;
  // The rounds share these slots, so from the second round on only the style differs from what is
  // already in place.
  TFontSlots fonts;
  auto settings = Settings();
  const struct {
    int configured, bits;
  } cases[] = {{0, 0}, {1, kFontItalic}, {2, kFontBold}, {3, kFontBold | kFontItalic}};
  for (const auto& c : cases) {
    settings[6].Style = c.configured;
    ApplyFontSettings(fonts, settings, nullptr, files.Io());
    ASSERT_NE(fonts.Slot(6).System(), nullptr);
    EXPECT_EQ(fonts.Slot(6).System()->Style(), c.bits) << c.configured;
  }
  EXPECT_TRUE(files.opened.empty()) << "the name never changed";
  TSystemFont* kept = fonts.Slot(6).System();
  ApplyFontSettings(fonts, settings, nullptr, files.Io());
  EXPECT_EQ(fonts.Slot(6).System(), kept) << "nothing changed, nothing replaced";
}

}  // namespace
}  // namespace kel

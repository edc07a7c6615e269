// Text drawing against its anchor, measured in the same run:
//   BM_TextPage  lays out and draws a page of 400 full-width characters at
//                24 px (20 lines of 20) with the glyph cache, against FreeType
//                loading and rendering the same glyphs each time and blending
//                them the same way.
//   BM_TypingFrame one frame of a typing message window (the demo's: 24 px
//                text typed at 20 ms a character, a 16 ms frame): the
//                window's update, its draw and the frame's composition on an
//                800 x 600 screen, against copying one whole frame (memcpy).
// vs_anchor is our throughput divided by the anchor's (above 1: we are faster).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "fixtures/fake_picture_host.h"
#include "graphics/cell_draw.h"
#include "graphics/message_lib.h"
#include "graphics/argb8888.h"
#include "graphics/argb8888_font.h"
#include "platform/font_files.h"
#include "platform/text_codec.h"
#include "text/cp932.h"

namespace kel {
namespace {

constexpr int kSize = 24;
constexpr int kPerLine = 20;
constexpr int kLines = 20;

// 400 full-width characters of running Japanese text.
std::string PageText() {
  const std::string passage = text::Utf8ToCp932(
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめ"
      "した所でニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを"
      "見た。しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。");
  std::string page;
  while (page.size() < 2 * kPerLine * kLines) page += passage;
  return page.substr(0, 2 * kPerLine * kLines);
}

// Lines of kPerLine characters: the layout of the page.
std::vector<std::string> Lines(const std::string& page) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < page.size(); i += 2 * kPerLine)
    lines.push_back(page.substr(i, 2 * kPerLine));
  return lines;
}

void DrawPage(TARGB8888& surface, TFontSlots& fonts, const std::vector<std::string>& lines) {
  surface.Fill(0, surface.Bounds());
  int y = 0;
  for (const std::string& line : lines) {
    DrawText(&surface, fonts, line, kSize, kSize, 0xFFFFFFFF, 0, false, 0, y);
    y += kSize + 4;
  }
}

// The same page with FreeType doing the glyph work for every character.
struct Anchor {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::vector<uint32_t> codes;
  int ascent = 0;

  explicit Anchor(const std::string& page) {
    FT_Init_FreeType(&library);
    platform::InstallFontAliases();
    const std::string file = platform::FindFontFile("ＭＳ ゴシック").string();
    FT_New_Face(library, file.c_str(), 0, &face);
    FT_Set_Pixel_Sizes(face, kSize, kSize);
    ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    codes = platform::Cp932CodePoints(page);
  }
  ~Anchor() {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }

  void Draw(TARGB8888& surface) {
    surface.Fill(0, surface.Bounds());
    for (size_t i = 0; i < codes.size(); ++i) {
      if (FT_Load_Char(face, codes[i], FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = face->glyph;
      const int x0 = static_cast<int>(i % kPerLine) * kSize + g->bitmap_left;
      const int y0 = static_cast<int>(i / kPerLine) * (kSize + 4) + ascent - g->bitmap_top;
      for (unsigned r = 0; r < g->bitmap.rows; ++r) {
        const int y = y0 + static_cast<int>(r);
        if (y < 0 || y >= surface.Height()) continue;
        uint32_t* row = surface.Row(y);
        for (unsigned c = 0; c < g->bitmap.width; ++c) {
          const int x = x0 + static_cast<int>(c);
          const int v = g->bitmap.buffer[r * g->bitmap.pitch + c] * 64 / 255;
          if (x < 0 || x >= surface.Width() || v == 0) continue;
          const int f = 2 * v - 1;
          uint32_t d = row[x], out = 0;
          for (int ch = 0; ch < 32; ch += 8) {
            const int dc = static_cast<int>((d >> ch) & 0xFF);
            out |= static_cast<uint32_t>(dc + (((255 - dc) * f) >> 7)) << ch;
          }
          row[x] = out;
        }
      }
    }
  }
};

void BM_TextPage(benchmark::State& state) {
  const std::string page = PageText();
  const std::vector<std::string> lines = Lines(page);
  TFontSlots fonts;
  TARGB8888 surface;
  surface.SetSize(kPerLine * kSize, kLines * (kSize + 4));
  DrawPage(surface, fonts, lines);  // fills the glyph cache
  for (auto _ : state) {
    DrawPage(surface, fonts, lines);
    benchmark::DoNotOptimize(surface.Pixels());
  }
  Anchor anchor(page);
  TARGB8888 other;
  other.SetSize(surface.Width(), surface.Height());
  bench::SetVsAnchor(state, bench::CpuSecondsPerCall([&] { anchor.Draw(other); }));
  state.counters["chars"] = benchmark::Counter(static_cast<double>(kPerLine * kLines) *
                                                   static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextPage)->Unit(benchmark::kMicrosecond);

struct BenchMessageHost : MessageHost {
  TFontSlots fonts;
  TFontSlots& Fonts() override { return fonts; }
  int MessageSpeed() const override { return 20; }
};

void BM_TypingFrame(benchmark::State& state) {
  test::FakePictureHost pictures;
  BenchMessageHost messages;
  TARGB8888CellDraw cells;
  TARGB8888 screen;
  screen.SetSize(800, 600);
  cells.SetTarget(&screen);
  TMessageLib window(cells, pictures, messages);
  window.Text().SetFollowsSpeedSetting(true);
  window.MoveTo(40, 432, 0, 0);
  window.Text().SetArea(0, 0, 720, 128);
  window.Enable();
  const std::string text = text::Utf8ToCp932(
      "[s,24,24]「吾輩は猫である。名前はまだ無い。」[rb,見当,けんとう]がつかぬ[c,$ffffc080]薄暗い"
      "[c]所で泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。");
  const auto restart = [&] {
    window.Text().ClearMessage();
    window.Text().AddText(text);
  };
  restart();
  int64_t frames = 0;
  for (auto _ : state) {
    window.Update(16);
    window.Draw(-1, 0, 0);
    cells.ComposeFrame(0xFF000000, false);
    ++frames;
    if (window.Text().GetState() != TMessageText::kTyping) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
  }
  std::vector<uint32_t> a(800 * 600, 1), b(800 * 600);
  bench::SetVsAnchor(state, bench::CpuSecondsPerCall([&] {
                       std::memcpy(b.data(), a.data(), a.size() * sizeof(uint32_t));
                       benchmark::DoNotOptimize(b.data());
                     }));
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_TypingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kel

BENCHMARK_MAIN();

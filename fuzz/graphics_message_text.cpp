// Fuzz target: the message text engine's tag parser and layout. The input is
// message text (tags included) typed into a small window with a bitmap font:
// first at once, then character by character with clicks on full pages, in
// horizontal and vertical writing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/argb8888_font.h"
#include "graphics/message_text.h"
#include "script/log_data.h"
#include "storage/record_io.h"

namespace {

// A font of 8 x 8 cells whose every glyph entry points at a cell of one page.
std::string TinyFont() {
  std::string f(kel::kBitmapFontHeaderSize, '\0');
  for (size_t i = 1; i < kel::kBitmapFontGlyphs; ++i) {
    const size_t location = i % 256 == 0 ? 1 : i % 256;
    f[64 + 2 * i] = static_cast<char>(location);
    f[32832 + i] = static_cast<char>(i % 2 ? 128 : 64);
    f[49216 + i] = static_cast<char>(128);
  }
  for (size_t v = 1; v < 256; ++v) f[65600 + 4 * v + 3] = static_cast<char>(0xFF);
  const uint8_t metrics[10] = {8, 0, 8, 0, 1, 128, 0, 128, 0, 0};
  for (size_t i = 0; i < 10; ++i) f[66624 + i] = static_cast<char>(metrics[i]);
  for (size_t i = 0; i < 128 * 128; ++i) f.push_back(static_cast<char>(i * 7 % 5));
  return f;
}

struct Host : kel::MessageTextHost {
  int ScreenWidth() const override { return 160; }
  int ScreenHeight() const override { return 120; }
  std::string ResolveFile(std::string_view file) override { return std::string(file); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string font = TinyFont();
  static kel::TFontSlots* fonts = [] {
    auto* f = new kel::TFontSlots;
    const kel::MemoryStream s{std::string_view(font)};
    for (int n = 0; n < kel::kFontSlots; ++n) f->Slot(n).UseBitmapFont("tiny", &s, &s);
    return f;
  }();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Host host;
  kel::TKelLogData log;
  for (bool vertical : {false, true}) {
    kel::TMessageText text(*fonts, &host, &log);
    text.Reset();
    text.SetArea(4, 4, 100, 60);
    text.SetVertical(vertical);
    text.SetFollowsSpeedSetting(true);
    text.AddText(input);
    text.FinishPage();
    for (int i = 0; i < 64 && text.GetState() != kel::TMessageText::kIdle; ++i) {
      text.Update(37);
      if (text.GetState() == kel::TMessageText::kPageFull) text.Click();
    }
    kel::MemoryStream saved;
    kel::RecordWriter out(saved);
    text.SaveState(out);
    saved.Seek(0);
    kel::TMessageText again(*fonts, &host, &log);
    kel::RecordReader in(saved);
    if (!again.LoadState(in)) __builtin_trap();
    text.CommitToLog();
    text.ClearMessage();
  }
  (void)log.PlainText(0);
  return 0;
}

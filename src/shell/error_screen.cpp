/*
 * Draws a title and the first lines of the error log straight into the frame's pixels, reading the
 * log afresh at each Draw.
 */
#include "shell/error_screen.h"

#include <algorithm>

#include "script/error_log.h"
#include "shell/shell_messages.h"
#include "text/cp932.h"

namespace kel {

ErrorScreen::ErrorScreen(const ErrorLog& log) : log_(log) { text_.Open("ＭＳ ゴシック", 12); }

void ErrorScreen::Draw(uint32_t* pixels, int width, int height, int stride) {
  text_.Draw(pixels, width, height, stride, 20, 100, shell_text::ScriptErrorTitle(), kTextColour,
             kBackground);
  const std::vector<std::string>& lines = log_.Lines();
  const size_t shown = std::min(lines.size(), kLinesShown);
  for (size_t i = 0; i < shown; ++i) {
    // A view into the log's string, so trimming the line end leaves the log unchanged.
    std::string_view line = lines[i];
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // Rows are 12 apart, the font's height; the 31st is at 150 + 12 * 30 = 510.
    text_.Draw(pixels, width, height, stride, 20, 150 + 12 * static_cast<int>(i), line, kTextColour,
               kBackground);
  }
}

}  // namespace kel

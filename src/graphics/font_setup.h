// Assigning the font slots from the player's settings ("Font[n].Name",
// "Font[n].Style"): a name for which "system\font\" + name + ".of" or
// "system\font\@" + name + ".of" exists is a bitmap font, any other name a
// system face.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/argb8888_font.h"
#include "storage/archive.h"
#include "storage/system_config.h"

namespace kel {

struct FontSetupIo {
  // The game file of that name through the file lookup (GameFiles::Open); a
  // file that fails to read counts as damaged.
  std::function<GameFileRead(std::string_view)> open;
  // One line for the error log (CP932).
  std::function<void(const std::string&)> log;
};

// The faces the configuration dialog offers per slot (the font list file's
// and the installed ones); the first entry stands in for an empty setting.
using FontFaceLists = std::array<std::vector<std::string>, kFontSlots>;

// For each slot 0 to 7: an empty name (after trimming) takes the first face of
// the slot's list when there is one, written back into the setting, else the
// default face. A slot whose name, or whose system font style, differs from
// the setting is assigned anew. A bitmap font file that is damaged is logged
// and the slot takes the system face of that name instead. Styles: 0 normal,
// 1 italic, 2 bold, 3 bold italic.
void ApplyFontSettings(TFontSlots& fonts, std::array<TFontSetting, kFontSlots>& settings,
                       const FontFaceLists* faceLists, const FontSetupIo& io);

// The system font style bits (bold 1, italic 2) of a configured style.
int SystemFontStyle(int configuredStyle);

}  // namespace kel

/*
 * Brings each font slot in line with its setting and leaves matching slots alone. A changed name
 * is tried as a bitmap font first; the system face is the fallback for a missing or damaged file.
 * The chosen name may be written back into the settings, so the caller's array can change.
 */
#include "graphics/font_setup.h"

#include <exception>

#include "graphics/graphics_messages.h"
#include "script/text_utils.h"
#include "text/cp932.h"

namespace kel {

// The two bits trade places: configured 1 becomes the italic bit 2, configured 2 the bold bit 1.
int SystemFontStyle(int configuredStyle) {
  return ((configuredStyle & 1) ? kFontItalic : 0) | ((configuredStyle & 2) ? kFontBold : 0);
}

namespace {

// The file, or none; a file that cannot be read is reported as damaged.
std::optional<MemoryStream> OpenFontFile(const FontSetupIo& io, const std::string& name,
                                         bool& damaged, std::string& why) {
  if (!io.open) return std::nullopt;
  GameFileRead file = io.open(name);
  if (file.failed()) {
    damaged = true;
    why = file.error;
  }
  return std::move(file.stream);
}

}  // namespace

void ApplyFontSettings(TFontSlots& fonts, std::array<TFontSetting, kFontSlots>& settings,
                       const FontFaceLists* faceLists, const FontSetupIo& io) {
  static const std::string kFolder = "system\\font\\";
  for (int n = 0; n < kFontSlots; ++n) {
    TFontSetting& setting = settings[n];
    std::string name(TrimBlanks(setting.Name));
    if (name.empty() && faceLists && !(*faceLists)[n].empty()) {
      setting.Name = (*faceLists)[n].front();
      name = setting.Name;
    }
    if (name.empty()) name = DefaultFontName();
    const int style = SystemFontStyle(setting.Style);
    TARGB8888Font& slot = fonts.Slot(n);
    const bool sameName = slot.Name() == name;
    // Style counts only for a system face; a bitmap font of the same name stays whatever the
    // style.
    if (sameName && (!slot.System() || slot.System()->Style() == style)) continue;

    // With only the style changed, the slot already holds a system face, so no files are looked
    // up.
    if (!sameName) {
      bool damaged = false;
      std::string why;
      const std::string hName = kFolder + name + ".of", vName = kFolder + "@" + name + ".of";
      const std::optional<MemoryStream> h = OpenFontFile(io, hName, damaged, why);
      const std::optional<MemoryStream> v = OpenFontFile(io, vName, damaged, why);
      // Either file alone is enough to try the bitmap font.
      if (h || v) {
        if (slot.UseBitmapFont(name, h ? &*h : nullptr, v ? &*v : nullptr, &why)) continue;
        damaged = true;
      }
      if (damaged && io.log) io.log(graphics_text::BitmapFontLoadFailed() + name + ":" + why);
    }
    slot.UseSystemFont(fonts.Library(), name, style, false);
  }
}

}  // namespace kel

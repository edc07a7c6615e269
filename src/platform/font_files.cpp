#include "platform/font_files.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace kel::platform {

namespace {

// Windows Japanese font names (full-width "ＭＳ", as games write them, and the
// ASCII spellings) and the fonts that stand for them on this system. The
// "SYSTEM" face of the splash and dialogs maps to the gothic as well.
constexpr std::string_view kAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>ＭＳ ゴシック</family><prefer><family>IPAGothic</family></prefer></alias>
  <alias binding="same"><family>ＭＳ Ｐゴシック</family><prefer><family>IPAPGothic</family></prefer></alias>
  <alias binding="same"><family>ＭＳ 明朝</family><prefer><family>IPAMincho</family></prefer></alias>
  <alias binding="same"><family>ＭＳ Ｐ明朝</family><prefer><family>IPAPMincho</family></prefer></alias>
  <alias binding="same"><family>MS Gothic</family><prefer><family>IPAGothic</family></prefer></alias>
  <alias binding="same"><family>MS PGothic</family><prefer><family>IPAPGothic</family></prefer></alias>
  <alias binding="same"><family>MS Mincho</family><prefer><family>IPAMincho</family></prefer></alias>
  <alias binding="same"><family>MS PMincho</family><prefer><family>IPAPMincho</family></prefer></alias>
  <alias binding="same"><family>SYSTEM</family><prefer><family>IPAGothic</family></prefer></alias>
</fontconfig>
)";

std::mutex g_mutex;
bool g_installed = false;

// Fontconfig keeps its configuration until FcFini; free it when the process
// ends so that leak checkers see a clean exit.
void FinishAtExit() {
  static const bool registered = [] {
    std::atexit([] { FcFini(); });
    return true;
  }();
  (void)registered;
}

}  // namespace

std::string_view FontAliasConfig() { return kAliases; }

bool InstallFontAliases() {
  std::lock_guard lock(g_mutex);
  if (g_installed) return true;
  FinishAtExit();
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return false;
  const std::string xml(kAliases);
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                      FcTrue))
    return false;
  g_installed = true;
  return true;
}

std::filesystem::path FindFontFile(std::string_view family) {
  return FindFontFace(family, false, false).path;
}

FontFace FindFontFace(std::string_view family, bool bold, bool italic) {
  std::lock_guard lock(g_mutex);
  FinishAtExit();
  const std::string name(family);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FontFace face;
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    face.path = reinterpret_cast<const char*>(file);
    int value = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &value) == FcResultMatch) face.index = value;
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return face;
}

}  // namespace kel::platform

// Finding font files through fontconfig. Games name Windows fonts
// ("ＭＳ ゴシック" and its kin); InstallFontAliases teaches fontconfig which
// installed fonts stand for them (IPAGothic, IPAPGothic, IPAMincho, ...).
#pragma once
#include <filesystem>
#include <string_view>

namespace kel::platform {

// Adds the engine's aliases for the Windows Japanese font names to the
// process's font configuration. Safe to call more than once; false when
// fontconfig refused them.
bool InstallFontAliases();

// The file of the installed font that best matches family (UTF-8; aliases
// apply). Empty when fontconfig knows no font at all.
std::filesystem::path FindFontFile(std::string_view family);

// The installed face that best matches family (UTF-8; aliases apply) in the
// wanted weight and slant. Whether the face found is itself bold or italic is
// the font file's to tell (fontconfig reports the weight asked for). path is
// empty when fontconfig knows no font at all.
struct FontFace {
  std::filesystem::path path;
  int index = 0;  // face within a collection file
};
FontFace FindFontFace(std::string_view family, bool bold, bool italic);

// The alias configuration itself (fontconfig XML).
std::string_view FontAliasConfig();

}  // namespace kel::platform

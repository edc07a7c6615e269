#include "shell/game_saves.h"

#include "text/cp932.h"

namespace kel {

using text::operator""_sj;

bool ScriptGameSaves::Exists(std::string_view file) {
  return s_.Context().storage.saves.Exists(file);
}

bool ScriptGameSaves::Save(std::string_view file) {
  static const std::string kFailed = "\\s：GameDataのセーブに失敗："_sj;
  if (s_.SaveGame(file, true)) return true;
  s_.ReportError(kFailed + std::string(file));
  return false;
}

bool ScriptGameSaves::Load(std::string_view file) {
  static const std::string kFailed = "\\l：GameDataのロードに失敗："_sj;
  if (s_.LoadGame(file)) return true;
  s_.ReportError(kFailed + std::string(file));
  return false;
}

void ScriptGameSaves::Remove(std::string_view file) { s_.Context().storage.saves.Remove(file); }

}  // namespace kel

/*
 * Passes saved-game calls on to the interpreter and its save folder; a failed save or load is
 * reported as an error naming the file, and also returns false.
 */
#include "shell/game_saves.h"

#include "objects/objects_messages.h"

namespace kel {

bool ScriptGameSaves::Exists(std::string_view file) {
  return s_.Context().storage.saves.Exists(file);
}

bool ScriptGameSaves::Save(std::string_view file) {
  if (s_.SaveGame(file, true)) return true;
  s_.ReportError(objects_text::GameSaveFailed() + std::string(file));
  return false;
}

bool ScriptGameSaves::Load(std::string_view file) {
  if (s_.LoadGame(file)) return true;
  s_.ReportError(objects_text::GameLoadFailed() + std::string(file));
  return false;
}

// Unlike Save and Load, this reports no outcome.
void ScriptGameSaves::Remove(std::string_view file) { s_.Context().storage.saves.Remove(file); }

}  // namespace kel

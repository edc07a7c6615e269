// Saved games as the state machine uses them for the quick save, the quick
// load and the select load: slots of the save folder saved and loaded by the
// interpreter. A load that fails is reported like the data object's load
// ("\l：GameDataのロードに失敗：" and the file); the game stays as it was.
#pragma once
#include "script/interpreter.h"
#include "shell/shell_interfaces.h"

namespace kel {

class ScriptGameSaves final : public GameSaves {
 public:
  explicit ScriptGameSaves(TKelScript& script) : s_(script) {}

  bool Exists(std::string_view file) override;
  bool Save(std::string_view file) override;
  bool Load(std::string_view file) override;
  void Remove(std::string_view file) override;

 private:
  TKelScript& s_;
};

}  // namespace kel

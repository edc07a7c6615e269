// The predeclared variables that are not objects, the result variables the
// commands write, and SelfFileName / SelfFilePath.
#include "script/interpreter.h"
#include "script/value.h"
#include "script/variable_table.h"
#include "text/cp932.h"

namespace kel {

namespace {

struct Predeclared {
  const char* name;
  uint8_t kind;
  uint16_t flags;
  const char* initial;
};

// In their declaration order, after the system object variables.
constexpr Predeclared kPredeclared[] = {
    {"ResultInt", kValueInteger, kVarRead | kVarWrite, nullptr},
    {"ResultStr", kValueString, kVarRead | kVarWrite, nullptr},
    {"ResultBtn", kValueObject, kVarRead, nullptr},
    {"ResultBtnInt", kValueInteger, kVarRead, nullptr},
    {"ResultBtnStr", kValueString, kVarRead, nullptr},
    {"ResultClkInt", kValueInteger, kVarRead, nullptr},
    {"NULL", kValueObject, kVarRead, nullptr},
    {"NIL", kValueObject, kVarRead, nullptr},
    {"_SelectSaveFilename", kValueString, kVarRead, "SelectSaveData.svd"},
    {"_BackUpSaveFilename", kValueString, kVarRead, "BackUpSaveData.svd"},
    {"_QuickSaveFilename", kValueString, kVarRead, "QuickSaveData.svd"},
    {"SelfFilePath", kValueString, kVarRead, nullptr},
    {"SelfFileName", kValueString, kVarRead, nullptr},
};

}  // namespace

void TKelScript::DeclarePredeclared() {
  objects_->DeclareSystemObjects(*calc_);
  for (const auto& p : kPredeclared) {
    // Object variables here only name objects (non-owning), so they make none.
    calc_->GlobalVars.Declare(p.name, "", p.kind == kValueObject, p.flags, p.kind, 0, 1, 1, 1, 1);
    if (p.initial) WriteGlobal(p.name, 0, MakeStringValue(p.initial));
  }
}

void TKelScript::WriteGlobal(std::string_view name, int index, TReturnValue value) {
  calc_->GlobalVars.WriteValue(name, ValueIndex::Single(index), true, std::move(value), 0);
}

void TKelScript::SetResultInt(int32_t value) { WriteGlobal("ResultInt", 0, MakeIntValue(value)); }

void TKelScript::SetResultClkInt(int32_t value) {
  WriteGlobal("ResultClkInt", 0, MakeIntValue(value));
}

void TKelScript::SetResultStr(std::string text) {
  WriteGlobal("ResultStr", 0, MakeStringValue(std::move(text)));
}

void TKelScript::UpdateSelfFile() {
  std::string file;
  if (const TLabelEntry* label = reader_->CurrentLabelEntry()) file = label->FileName;
  // The folder part: up to and including the last backslash or colon,
  // stepping over double-byte characters.
  size_t cut = 0;
  for (size_t i = 0; i < file.size(); i += text::CharLength(file, i))
    if (file[i] == '\\' || file[i] == ':') cut = i + 1;
  WriteGlobal("SelfFileName", 0, MakeStringValue(file));
  WriteGlobal("SelfFilePath", 0, MakeStringValue(file.substr(0, cut)));
  if (OnLabel) OnLabel(reader_->CurrentLabel());
}

}  // namespace kel

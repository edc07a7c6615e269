#include "objects/kel_objects.h"

#include <algorithm>

#include "objects/command_sets.h"
#include "objects/message_layer.h"
#include "script/calculation.h"
#include "script/variable_table.h"

namespace kel {

TKelObjects::TKelObjects(ObjectEnvironment env) : env_(env) {}

TKelObjects::~TKelObjects() = default;

std::unique_ptr<TKelObjectDataCustom> TKelObjects::MakeObject(std::string_view typeName,
                                                              std::string_view objectName) const {
  return CreateKelObject(typeName, std::string(objectName), env_);
}

ScriptObjectManager::CommandResult TKelObjects::ObjectCommand(TKelScript& script,
                                                              std::string_view objectName,
                                                              int32_t code, const TWordBuf& words) {
  TKelObjectDataCustom* object = manager_.Find(objectName);
  if (!object) return CommandResult::kNoObject;
  const ObjectCommandSet* set = CommandSetOfKind(object->Kind);
  if (!set) return CommandResult::kRefused;
  ObjectUseGuard guard(manager_);
  return RunObjectCommand(*set, script, code, words, *object);
}

void TKelObjects::DeclareSystemObjects(TKelCalculation& calc) {
  for (const ObjectKindRow& row : ObjectKindRows()) {
    int count = 1;
    switch (row.SystemCount) {
      case SystemObjects::kNone:
        continue;
      case SystemObjects::kOne:
        break;
      case SystemObjects::kPerStreamChannel:
        count = std::max(StreamChannelCount(), 1);
        break;
      case SystemObjects::kPerEffectChannel:
        count = std::max(BufferedChannelCount(), 1);
        break;
    }
    calc.GlobalVars.Declare(row.SystemVariable, row.TypeName, false, kVarRead, kValueObject, 0, 1,
                            1, 1, count);
  }
}

bool TKelObjects::IsDeclarableType(std::string_view type) const {
  const ObjectKindRow* row = KindRowOfTypeName(type);
  return row && row->SystemCount == SystemObjects::kNone;
}

bool TKelObjects::SwapObjects(std::string_view a, std::string_view b) {
  TKelObjectDataCustom* oa = manager_.Find(a);
  TKelObjectDataCustom* ob = manager_.Find(b);
  if (!oa || !ob || oa->Kind != ob->Kind) return false;
  return oa->SwapContent(*ob);
}

int TKelObjects::StreamChannelCount() const {
  return env_.StreamChannels ? env_.StreamChannels->Count() : kDefaultStreamChannels;
}

int TKelObjects::BufferedChannelCount() const {
  return env_.BufferedChannels ? env_.BufferedChannels->Count() : kDefaultBufferedChannels;
}

// ---- Hooks of the variable tables ----

bool TKelObjects::CreateObject(std::string_view typeName, std::string_view,
                               std::string_view objectName) {
  auto object = MakeObject(typeName, objectName);
  return manager_.Add(object);  // a refused object is freed here
}

bool TKelObjects::DeleteObject(std::string_view, std::string_view, std::string_view objectName) {
  return manager_.Delete(objectName) == 1;
}

void TKelObjects::SaveObject(RecordWriter& out, std::string_view typeName,
                             std::string_view objectName) {
  TKelObjectDataCustom* object = manager_.Find(objectName);
  if (object && object->Kind == KindOfTypeName(typeName)) {
    object->SaveState(out);
    return;
  }
  // A missing object, or one of another kind under that name, saves as a new
  // object of the variable's type would: loading makes such an object and lets
  // it read its part, so the stream stays in step.
  if (auto fresh = MakeObject(typeName, objectName)) fresh->SaveState(out);
}

bool TKelObjects::LoadObject(RecordReader& in, std::string_view typeName,
                             std::string_view objectName) {
  auto object = MakeObject(typeName, objectName);
  // Neither an unknown type nor short data tells where the record ends: the
  // rest of the stream cannot be read in step.
  if (!object || !object->LoadState(in)) return false;
  manager_.Add(object);  // a refused (duplicate) object is freed; its part was read
  return true;
}

uint8_t TKelObjects::MessageWaitState() {
  bool typing = false;
  for (int i = 0; i < manager_.Count(); ++i) {
    TKelObjectDataCustom* o = manager_.At(i);
    TMessageLib* window = o ? MessageWindowOf(*o) : nullptr;
    if (!window) continue;
    if (window->Text().GetState() == TMessageText::kPageFull) return 6;
    typing = typing || window->Text().GetState() == TMessageText::kTyping;
  }
  return typing ? 5 : 0;
}

}  // namespace kel

#include "objects/kel_objects.h"

#include "objects/command_sets.h"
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
  const ObjectCommandSet set = CommandSetOfKind(object->Kind);
  ObjectUseGuard guard(manager_);
  return (set && set(script, code, words, *object)) ? CommandResult::kAccepted
                                                    : CommandResult::kRefused;
}

void TKelObjects::DeclareSystemObjects(TKelCalculation& calc) {
  struct Entry {
    const char* name;
    const char* type;
    int count;
  };
  const int stream = StreamChannelCount();
  const int buffered = BufferedChannelCount();
  const Entry entries[] = {
      {"sys", "sys", 1},
      {"dat", "dat", 1},
      {"sdat", "sdat", 1},
      {"snd", "snd", stream > 0 ? stream : 1},
      {"dsnd", "dsnd", buffered > 0 ? buffered : 1},
      {"eff", "eff", 1},
      {"csr", "csr", 1},
      {"scsr", "scsr", 1},
      {"log", "log", 1},
      {"cam", "cam", 1},
      {"rep", "rep", 1},
      {"path", "path", 1},
      {"show", "show", 1},
      {"tcp", "tcp", 1},
      {"dlg", "dlg", 1},
      {"llog", "slog", 1},
      {"flog", "flog", 1},
      {"math", "math", 1},
      {"ext", "ext", 1},
  };
  for (const Entry& e : entries)
    calc.GlobalVars.Declare(e.name, e.type, false, kVarRead, kValueObject, 0, 1, 1, 1, e.count);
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

void TKelObjects::SaveObject(MemoryStream& stream, std::string_view typeName,
                             std::string_view objectName) {
  TKelObjectDataCustom* object = manager_.Find(objectName);
  if (object && object->Kind == KindOfTypeName(typeName)) {
    object->SaveState(stream);
    return;
  }
  // A missing object, or one of another kind under that name, saves as a new
  // object of the variable's type would: loading makes such an object and lets
  // it read its part, so the stream stays in step.
  if (auto fresh = MakeObject(typeName, objectName)) fresh->SaveState(stream);
}

bool TKelObjects::LoadObject(MemoryStream& stream, std::string_view typeName,
                             std::string_view objectName) {
  auto object = MakeObject(typeName, objectName);
  // Neither an unknown type nor short data tells where the record ends: the
  // rest of the stream cannot be read in step.
  if (!object || !object->LoadState(stream)) return false;
  manager_.Add(object);  // a refused (duplicate) object is freed; its part was read
  return true;
}

}  // namespace kel

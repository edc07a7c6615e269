// Saving and loading games and the system data file: the interpreter's
// operations over the save slot container, the game-state stream and the
// save folder.
#include <algorithm>

#include "script/game_state.h"
#include "script/interpreter.h"
#include "storage/save_data.h"
#include "storage/storage_error.h"
#include "storage/system_config.h"
#include "storage/system_data_file.h"

namespace kel {

namespace {

bool Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

// The system variables hold numbers and texts only (\svar declares no
// objects), so their table is read and written without the object services:
// a system data file can neither make objects nor delete them.
class WithoutObjectHooks {
 public:
  explicit WithoutObjectHooks(TValue& table) : table_(table), hooks_(table.ObjectHooks()) {
    table_.SetObjectHooks(nullptr);
  }
  ~WithoutObjectHooks() { table_.SetObjectHooks(hooks_); }
  WithoutObjectHooks(const WithoutObjectHooks&) = delete;
  WithoutObjectHooks& operator=(const WithoutObjectHooks&) = delete;

 private:
  TValue& table_;
  ValueObjectHooks* hooks_;
};

// Why a loaded system table cannot be taken (null when it can).
const char* RefusalOfSystemTable(const TValue& table) {
  for (int i = 0; i < table.Count(); ++i) {
    const TValueData& d = table.Data(i);
    if (!d.array) return "a system variable of unknown kind";
    if (d.array->ElementKind == kValueObject) return "the system variables hold objects";
  }
  return nullptr;
}

}  // namespace

std::vector<uint8_t> TKelScript::SystemDataBytes() {
  SystemDataImage image;
  {
    WithoutObjectHooks plain(calc_->SystemVars);
    MemoryStream vars;
    calc_->SystemVars.SaveToStream(vars);
    image.variables = std::move(vars.Buffer());
  }
  MemoryStream view, read;
  ViewLog.SaveToStream(view);
  ReadLog.SaveToStream(read);
  image.viewLog = std::move(view.Buffer());
  image.readLog = std::move(read.Buffer());
  return EncodeSystemData(image, context_.storage.settings.active.CodeKey);
}

bool TKelScript::SaveSystemData(std::string_view file) {
  if (!Initialised) return true;
  return context_.storage.saves.Write(file, SystemDataBytes());
}

bool TKelScript::LoadSystemData(std::string_view file, std::string* why) {
  std::vector<uint8_t> bytes;
  if (!context_.storage.saves.Read(file, bytes)) return Fail(why, "cannot be read");
  SystemDataImage image;
  SaveDataError err;
  if (!DecodeSystemData(bytes, context_.storage.settings.active.CodeKey, image, &err))
    return Fail(why, err.what + " at offset " + std::to_string(err.offset));
  // Everything is read into new tables first; only a whole file replaces
  // what is loaded.
  TValue vars;
  MemoryStream varBytes(image.variables);
  if (!vars.LoadFromStream(varBytes) || varBytes.Remaining() != 0)
    return Fail(why, "the system variables are damaged");
  if (const char* refused = RefusalOfSystemTable(vars)) return Fail(why, refused);
  TLabelLog view, read;
  try {
    MemoryStream v(std::move(image.viewLog)), r(std::move(image.readLog));
    if (!view.LoadFromStream(v) || !read.LoadFromStream(r))
      return Fail(why, "a label log is damaged");
  } catch (const StorageError& e) {
    return Fail(why, std::string("a label log is damaged: ") + e.what());
  }
  {
    WithoutObjectHooks plain(calc_->SystemVars);
    varBytes.Seek(0);
    calc_->SystemVars.LoadFromStream(varBytes);
  }
  ViewLog = std::move(view);
  ReadLog = std::move(read);
  return true;
}

bool TKelScript::SaveGame(std::string_view slotFile, bool pack) {
  SaveFolder& saves = context_.storage.saves;
  if (!saves.PathOf(slotFile)) return false;
  // The player's progress is kept with every save, and its copy is the state
  // of the last save.
  if (Initialised) {
    const std::vector<uint8_t> system = SystemDataBytes();
    saves.Write(kSystemDataFile, system);
    saves.Write(kSystemDataBackup, system);
  }
  MemoryStream state;
  SaveGameState(*this, state);
  const TSystemData& config = context_.storage.settings.active;
  const ThumbnailPicture thumbnail =
      compositor_->MakeThumbnail(std::max(config.ThumWidth, 1), std::max(config.ThumHeight, 1));
  TKelSaveData slot(context_.storage.settings.active.CodeKey);
  slot.SetHeader(SaveTexts[0], SaveTexts[1], SaveTexts[2], SaveTexts[3], backlog_->PlainText(0),
                 SaveClock ? SaveClock() : 0.0);
  slot.SetState(std::move(state.Buffer()));
  slot.SetThumbnail(EncodeThumbnailBmp(thumbnail));
  MemoryStream out;
  return slot.SaveToStream(out, true, pack) && saves.Write(slotFile, out.Bytes());
}

bool TKelScript::LoadGame(std::string_view slotFile, std::string* why) {
  SaveFolder& saves = context_.storage.saves;
  if (const char* refused = SaveFolder::RefusalOf(slotFile)) return Fail(why, refused);
  std::vector<uint8_t> bytes;
  if (!saves.Exists(slotFile) || !saves.Read(slotFile, bytes)) return Fail(why, "no such file");
  SaveSystemData(kSystemDataFile);
  TKelSaveData slot(context_.storage.settings.active.CodeKey);
  MemoryStream file(std::move(bytes));
  SaveDataError err;
  if (!slot.LoadFromStream(file, false, true, false, &err))
    return Fail(why, err.what + " at offset " + std::to_string(err.offset));

  // A slot that fails part-way must not leave half a game: the state as it
  // is now is kept first and put back.
  MemoryStream before;
  SaveGameState(*this, before);
  MemoryStream state(slot.State());
  std::string error;
  if (!LoadGameState(*this, state, {}, &error)) {
    before.Seek(0);
    if (!LoadGameState(*this, before, {}, nullptr)) ResetState();
    return Fail(why, error);
  }
  AfterLoad();
  return true;
}

void TKelScript::AfterLoad() {
  Request = 0;
  FastMode = InFastRunMode();
  SceneSkipActive = false;
  PrevWaitState = WaitState;
  AutoTimer = 0;
  ExtraTime = 0;
  DrawHold = 0;
  TimeFreeze = 0;
  PendingCursorMotion.clear();
}

}  // namespace kel

// The script objects as the interpreter holds them: the object manager with
// the object hooks of the variable tables, the dispatch of a scoped command
// to the object's command set, the predeclared system objects, the exchange
// of two objects and the per-frame passes.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "objects/object_environment.h"
#include "objects/object_manager.h"
#include "script/script_members.h"
#include "script/value_object_hooks.h"

namespace kel {

class TKelObjects final : public ScriptObjectManager, private ValueObjectHooks {
 public:
  // Channel counts when no sound system is given.
  static constexpr int kDefaultStreamChannels = 8;
  static constexpr int kDefaultBufferedChannels = 15;

  explicit TKelObjects(ObjectEnvironment env = {});
  ~TKelObjects() override;

  TKelObjectManager& Manager() { return manager_; }
  const ObjectEnvironment& Environment() const { return env_; }

  // A new object of the type name under objectName (null for an unknown type).
  std::unique_ptr<TKelObjectDataCustom> MakeObject(std::string_view typeName,
                                                   std::string_view objectName) const;

  // ---- ScriptObjectManager ----
  // The object stays alive while its command runs, even when the command
  // frees it.
  CommandResult ObjectCommand(TKelScript& script, std::string_view objectName, int32_t code,
                              const TWordBuf& words) override;
  ValueObjectHooks* ObjectHooks() override { return this; }
  // The kinds without system objects (img, msg, btn, simg, sbtn, file).
  bool IsDeclarableType(std::string_view type) const override;
  void Clear() override { manager_.Clear(); }
  // The system object variables of the kind registry, in its row order
  // (sys, dat, sdat, snd one per stream channel, dsnd one per buffered
  // channel, eff, csr, scsr, log, cam, rep, path, show, tcp, dlg, llog of type
  // slog, flog, math, ext), as read-only globals.
  void DeclareSystemObjects(TKelCalculation& calc) override;
  void SetOffset(int32_t x, int32_t y) override { manager_.SetOffset(x, y); }
  void UpdateAll(int32_t inputMask, int32_t elapsed, GroupSet groups) override {
    manager_.UpdateAll(inputMask, elapsed, groups);
  }
  void DrawAll(int32_t outputMask, bool drawOverlays, GroupSet groups) override {
    manager_.DrawAll(outputMask, drawOverlays, groups);
  }
  void ApplySkipStateAll() override { manager_.ApplySkipStateAll(); }
  // Both must exist and be of one kind: stream and buffered sound objects
  // exchange their channels, layer and file objects their layers or files;
  // other kinds cannot be swapped.
  bool SwapObjects(std::string_view a, std::string_view b) override;
  uint64_t RemovalCount() const override { return manager_.RemovalCount(); }

  void MouseMoveAll(int32_t inputMask, int32_t x, int32_t y, GroupSet groups) override {
    manager_.MouseMoveAll(inputMask, x, y, groups);
  }
  std::string HitTestAll(int32_t inputMask, int32_t x, int32_t y, GroupSet groups) override {
    TKelObjectDataCustom* hit = manager_.HitTestAll(inputMask, x, y, groups);
    return hit ? hit->Name : std::string();
  }

  // 6 when a message window's page is full, else 5 while one is typing,
  // else 0.
  uint8_t MessageWaitState() override;
  // The system buttons (system_buttons.cpp).
  void UpdateSystemButtons(TKelScript& script) override;
  bool SystemButtonClick(TKelScript& script, int32_t x, int32_t y) override;
  bool LayerValues(std::string_view name, int32_t& number, std::string& text) override;

  int StreamChannelCount() const;
  int BufferedChannelCount() const;

 private:
  // ---- ValueObjectHooks ----
  bool CreateObject(std::string_view typeName, std::string_view variableName,
                    std::string_view objectName) override;
  bool DeleteObject(std::string_view typeName, std::string_view variableName,
                    std::string_view objectName) override;
  void SaveObject(RecordWriter& out, std::string_view typeName,
                  std::string_view objectName) override;
  bool LoadObject(RecordReader& in, std::string_view typeName,
                  std::string_view objectName) override;

  ObjectEnvironment env_;
  TKelObjectManager manager_;
};

}  // namespace kel

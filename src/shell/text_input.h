// The dlg object's text input dialog, run through the shell's dialog host
// (drawn over the game picture in a window, answered from --answers in
// headless runs under the key "TextInput").
#pragma once
#include "platform/dialog_host.h"
#include "script/text_dialog.h"

namespace kel {

class ShellTextInput : public ScriptTextInput {
 public:
  static constexpr const char* kAnswerKey = "TextInput";

  explicit ShellTextInput(platform::DialogHost& host) : host_(host) {}
  bool Run(TKelTextDialog& dialog) override;

 private:
  platform::DialogHost& host_;
};

}  // namespace kel

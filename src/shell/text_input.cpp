/*
 * Runs a script's text dialog on the platform host, converting each text to UTF-8 on the way out
 * and the player's entry back to CP932.
 */
#include "shell/text_input.h"

#include "shell/shell_messages.h"
#include "text/cp932.h"

namespace kel {

bool ShellTextInput::Run(TKelTextDialog& dialog) {
  platform::TextInputRequest r;
  r.key = kAnswerKey;
  r.caption = text::Cp932ToUtf8(dialog.Title);
  r.prompt = text::Cp932ToUtf8(dialog.Prompt);
  r.text = text::Cp932ToUtf8(dialog.Text);
  r.limitLine = text::Cp932ToUtf8(dialog.LimitLine());
  r.notice = text::Cp932ToUtf8(TKelTextDialog::ForbiddenNotice());
  r.ok = text::Cp932ToUtf8(shell_text::TextInputOk());
  r.cancel = text::Cp932ToUtf8(shell_text::TextInputCancel());
  // The check works on the CP932 text the script will get.
  r.check = [&dialog](const std::string& utf8) {
    const TKelTextDialog::Verdict v = dialog.Check(text::Utf8ToCp932(utf8));
    return text::Cp932ToUtf8(dialog.RefusalMessage(v));
  };
  const platform::TextInputResult result = host_.RunTextInput(r);
  // The entry is stored whatever the outcome; only the return value tells whether it was
  // confirmed.
  dialog.Text = text::Utf8ToCp932(result.text);
  return result.confirmed;
}

}  // namespace kel

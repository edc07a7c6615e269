// The text input dialog of the dlg object: its title, prompt, current text
// and length limit (kept with the interpreter's state), the check of an
// entered text, and the texts the dialog shows. Running it is the shell's
// (ScriptTextInput): the dialog is drawn by the dialog host.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/record_io.h"

namespace kel {

class TKelTextDialog {
 public:
  // The outcome of the OK button's check.
  enum class Verdict { kAccepted, kTooLong, kForbidden };

  TKelTextDialog() { Reset(); }
  void Reset();
  // Any negative limit means none (stored as -1).
  void SetLimit(int32_t limit) { Limit = limit < 0 ? -1 : limit; }
  bool HasLimit() const { return Limit >= 0; }

  // OK's check of text (CP932): with a limit, more bytes than the limit is
  // too long; then any character below code 32, a double quote, comma,
  // backslash or brace is forbidden (double-byte characters are skipped
  // whole).
  Verdict Check(std::string_view text) const;
  // The message OK shows for a refused text (CP932); empty for kAccepted.
  std::string RefusalMessage(Verdict verdict) const;
  // The line under the field that states the limit (CP932); empty without one.
  std::string LimitLine() const;
  // The notice of the characters that may not be used (CP932).
  static std::string ForbiddenNotice();

  // Texts are CP932.
  std::string Title;
  std::string Prompt;
  std::string Text;
  int32_t Limit = -1;
};

// The dialog's saved record (the game-state stream's text input section):
// title, prompt and text as Str16, then the limit as 32 bits. A loaded
// negative limit means none, as SetLimit has it.
template <typename Io, RecordOf<TKelTextDialog> R>
void Sync(Io& io, R& d) {
  io.Str16(d.Title);
  io.Str16(d.Prompt);
  io.Str16(d.Text);
  io.Field(d.Limit);
  if constexpr (Io::kLoading) d.SetLimit(d.Limit);
}

// Runs the dialog modally (the shell installs one; the default cancels at
// once). Confirmed: true. Either way dialog.Text becomes the field's text.
class ScriptTextInput {
 public:
  virtual ~ScriptTextInput() = default;
  virtual bool Run(TKelTextDialog& dialog) {
    (void)dialog;
    return false;
  }
};

}  // namespace kel

/*
 * Turns CP932 texts into UTF-8 dialog requests, runs them on the host and passes back the chosen
 * result. The ByKey and ByKeys methods take their texts from the message table and call the plain
 * ones, with the text's key doubling as the dialog's key. An empty text ends a plain call before
 * the host is reached.
 */
#include "shell/shell_dialogs.h"

#include "shell/text_tokens.h"
#include "text/cp932.h"

namespace kel {

std::string ShellDialogs::Expand(std::string_view cp932) const {
  // Tokens are replaced before the conversion because appTitle_ is CP932 too and ReplaceTokens
  // steps by CP932 characters.
  return text::Cp932ToUtf8(ReplaceTokens(cp932, {{"%%%app", appTitle_}, {"%%%n", "\n\r"}}));
}

int ShellDialogs::Question(std::string_view key, std::string_view caption, std::string_view text,
                           std::string_view yes, std::string_view no) {
  if (text.empty()) return 1;
  platform::DialogRequest r;
  r.key = key;
  // An empty caption becomes the token itself, which Expand then turns into the application title.
  r.caption = Expand(caption.empty() ? "%%%app" : caption);
  r.text = Expand(text);
  r.buttons = {{yes.empty() ? "Yes" : Expand(yes), "yes", 1},
               {no.empty() ? "No" : Expand(no), "no", 0}};
  r.focusButton = 0;
  // Closing the dialog without choosing a button counts as no, although yes has the focus.
  r.closeResult = 0;
  return host_.Run(r);
}

void ShellDialogs::Notice(std::string_view key, std::string_view caption, std::string_view text,
                          std::string_view button) {
  if (text.empty()) return;
  platform::DialogRequest r;
  r.key = key;
  r.caption = Expand(caption.empty() ? "%%%app" : caption);
  r.text = Expand(text);
  r.buttons = {{button.empty() ? "OK" : Expand(button), "ok", 1}};
  r.closeResult = 1;
  host_.Run(r);
}

int ShellDialogs::CloseQuestion(std::string_view key, std::string_view caption,
                                std::string_view text, std::string_view exitText,
                                std::string_view cancelText, std::string_view titleText) {
  if (text.empty()) return kCloseExit;
  platform::DialogRequest r;
  r.key = key;
  r.caption = Expand(caption.empty() ? "%%%app" : caption);
  r.text = Expand(text);
  r.buttons = {{exitText.empty() ? "Yes" : Expand(exitText), "exit", kCloseExit},
               {cancelText.empty() ? "Cancel" : Expand(cancelText), "cancel", kCloseCancel},
               {titleText.empty() ? "No" : Expand(titleText), "title", kCloseTitle}};
  r.focusButton = 1;  // cancel has the focus
  r.closeResult = kCloseCancel;
  return host_.Run(r);
}

int ShellDialogs::QuestionByKeys(std::string_view textKey, std::string_view yesKey,
                                 std::string_view noKey) {
  return Question(textKey, "", table_.Get(textKey), table_.Get(yesKey), table_.Get(noKey));
}

void ShellDialogs::NoticeByKey(std::string_view textKey) {
  std::string text = table_.Get(textKey);
  // Without this fallback an empty table entry would make Notice return with nothing shown.
  if (text.empty()) text = MessageTable::BuiltInText(textKey);
  Notice(textKey, "", text, table_.Get(msg::kOk));
}

int ShellDialogs::CloseQuestionByKeys() {
  return CloseQuestion(msg::kAppCloseText, "", table_.Get(msg::kAppCloseText),
                       table_.Get(msg::kAppCloseExit), table_.Get(msg::kAppCloseCancel),
                       table_.Get(msg::kAppCloseReset));
}

}  // namespace kel

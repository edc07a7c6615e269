// The shell's three dialogs over a DialogHost, with their texts from the
// message table: question (yes or no), notice (one button) and the close
// question (exit, cancel, back to the title). "%%%app" in a caption or text
// stands for the application title and "%%%n" for a line break.
#pragma once
#include <string>
#include <string_view>

#include "platform/dialog_host.h"
#include "shell/message_table.h"

namespace kel {

class ShellDialogs {
 public:
  static constexpr int kCloseExit = 1;
  static constexpr int kCloseCancel = -1;
  static constexpr int kCloseTitle = 0;

  ShellDialogs(platform::DialogHost& host, const MessageTable& table)
      : host_(host), table_(table) {}

  // The application title (CP932) that "%%%app" stands for.
  void SetAppTitle(std::string_view cp932) { appTitle_ = cp932; }

  // Texts are CP932. key names the dialog for scripted answers. An empty
  // text shows nothing: a question then answers 1, the close question 1
  // (exit). Empty button texts read "Yes", "No", "OK", "Cancel"; an empty
  // caption is the application title.
  int Question(std::string_view key, std::string_view caption, std::string_view text,
               std::string_view yes, std::string_view no);
  void Notice(std::string_view key, std::string_view caption, std::string_view text,
              std::string_view button);
  int CloseQuestion(std::string_view key, std::string_view caption, std::string_view text,
                    std::string_view exitText, std::string_view cancelText,
                    std::string_view titleText);

  // The same with every text taken from the message table by key.
  int QuestionByKeys(std::string_view textKey, std::string_view yesKey, std::string_view noKey);
  // A notice of a table text with the table's "OK"; a fatal key falls back
  // to its built-in text.
  void NoticeByKey(std::string_view textKey);
  int CloseQuestionByKeys();  // "APPCLOSE_Text" and its three buttons

  // A caption or text made ready for the screen: CP932 to UTF-8 with "%%%app"
  // and "%%%n" replaced.
  std::string Expand(std::string_view cp932) const;

  platform::DialogHost& host() { return host_; }

 private:
  platform::DialogHost& host_;
  const MessageTable& table_;
  std::string appTitle_;
};

}  // namespace kel

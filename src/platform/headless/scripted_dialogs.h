// Dialog answers for headless runs (`kel run --answers FILE`).
//
// One answer per line, "KEY ANSWER"; blank lines and lines starting with '#'
// are ignored. KEY names the dialog by the message-table key of its text
// ("EXIT_Text", "RESET_Text", "APPCLOSE_Text", "QuickLoad_Text", ...; case
// is ignored). ANSWER is a button: yes or no for a question, ok for a
// notice, exit, cancel or title for the close question. The answers of one
// key are used in turn and the last one stays for every later dialog of that
// key. A dialog without an answer fails the run (it would wait for ever).
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog_host.h"

namespace kel::platform {

class ScriptedDialogs : public DialogHost {
 public:
  // False with "line N: reason" on a bad line.
  bool Parse(std::string_view text, std::string* error);
  void Add(std::string_view key, std::string_view answer);

  int Run(const DialogRequest& request) override;
  TextInputResult RunTextInput(const TextInputRequest& request) override;
  bool Failed() const override { return !failedKey_.empty(); }
  std::string FailedKey() const override { return failedKey_; }
  // Why the first failure happened (no answer, or an answer no button has).
  const std::string& failure() const { return failure_; }
  // "KEY ANSWER" of every dialog answered so far.
  const std::vector<std::string>& transcript() const { return transcript_; }

 private:
  struct Answers {
    std::vector<std::string> list;
    size_t next = 0;
  };
  // The next answer for key (the last one again once all were used); null
  // when there is none. last: no answer after this one.
  const std::string* NextAnswer(std::string_view key, bool* last);
  void Fail(std::string_view key, const std::string& why);
  std::map<std::string, Answers> byKey_;  // key lower-cased
  std::string failedKey_;
  std::string failure_;
  std::vector<std::string> transcript_;
};

}  // namespace kel::platform

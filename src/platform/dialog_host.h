// Modal dialogs of the shell (question, notice, close question). The window
// backend draws them in the game window; headless runs answer them from a
// script of answers, and a dialog nobody expected fails the run instead of
// waiting for a player who is not there.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace kel::platform {

struct DialogButton {
  std::string label;   // UTF-8
  std::string answer;  // the word that chooses it in scripted answers ("yes")
  int result = 0;
};

struct DialogRequest {
  std::string key;      // names the dialog: the message-table key of its text
  std::string caption;  // UTF-8
  std::string text;     // UTF-8, '\n' breaks lines
  std::vector<DialogButton> buttons;
  int focusButton = 0;  // index of the button that has the focus at first
  int closeResult = 0;  // the result when the dialog is closed otherwise
};

// A modal text input: a caption, a group box of that caption holding the
// prompt, a one-line field, a line about its limit and a notice, and OK and
// Cancel. OK asks check: an empty answer closes the dialog, any other is
// shown and the dialog stays open. Texts are UTF-8.
struct TextInputRequest {
  std::string key;  // names the dialog for scripted answers
  std::string caption;
  std::string prompt;
  std::string text;  // the field at first
  std::string limitLine;
  std::string notice;
  std::string ok = "OK";
  std::string cancel = "Cancel";
  std::function<std::string(const std::string& text)> check;
};

struct TextInputResult {
  bool confirmed = false;
  std::string text;  // the field's text at the end, confirmed or not
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Shows the dialog until the player answers; returns the chosen button's
  // result (or closeResult).
  virtual int Run(const DialogRequest& request) = 0;
  // Shows the text input until OK (with a text check accepts) or Cancel.
  // Hosts that cannot show one cancel at once.
  virtual TextInputResult RunTextInput(const TextInputRequest& request) {
    return {false, request.text};
  }
  // True once a dialog could not be answered (scripted hosts); the key of the
  // first such dialog is in FailedKey.
  virtual bool Failed() const { return false; }
  virtual std::string FailedKey() const { return {}; }
};

}  // namespace kel::platform

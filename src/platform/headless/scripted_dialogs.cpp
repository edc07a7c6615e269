#include "platform/headless/scripted_dialogs.h"

#include <algorithm>

namespace kel::platform {

namespace {

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

bool ScriptedDialogs::Parse(std::string_view text, std::string* error) {
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    size_t gap = line.find_first_of(" \t");
    std::string_view answer = gap == std::string_view::npos ? "" : Trim(line.substr(gap));
    if (answer.empty() || answer.find_first_of(" \t") != std::string_view::npos) {
      if (error) *error = "line " + std::to_string(lineNo) + ": expected \"KEY ANSWER\"";
      return false;
    }
    Add(line.substr(0, gap), answer);
  }
  return true;
}

void ScriptedDialogs::Add(std::string_view key, std::string_view answer) {
  byKey_[Lower(key)].list.push_back(Lower(answer));
}

int ScriptedDialogs::Run(const DialogRequest& request) {
  auto fail = [&](const std::string& why) {
    if (failedKey_.empty()) {
      failedKey_ = request.key;
      failure_ = why;
    }
    return request.closeResult;
  };
  auto it = byKey_.find(Lower(request.key));
  if (it == byKey_.end() || it->second.list.empty())
    return fail("no answer for the dialog " + request.key);
  Answers& a = it->second;
  const std::string& answer = a.list[std::min(a.next, a.list.size() - 1)];
  if (a.next < a.list.size()) ++a.next;
  for (const DialogButton& b : request.buttons) {
    if (Lower(b.answer) == answer) {
      transcript_.push_back(request.key + " " + answer);
      return b.result;
    }
  }
  std::string choices;
  for (const DialogButton& b : request.buttons) choices += (choices.empty() ? "" : ", ") + b.answer;
  return fail("the dialog " + request.key + " has no button '" + answer + "' (" + choices + ")");
}

}  // namespace kel::platform

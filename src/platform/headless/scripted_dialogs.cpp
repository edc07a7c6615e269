/*
 * Answers dialogs from a prepared list instead of a person. Parse splits the text into lines and
 * hands each pair to Add, which files the answers under the lower-cased key; Run and RunTextInput
 * then draw them through NextAnswer. A dialog that cannot be answered goes to Fail, which leaves
 * the run marked as failed, while answered ones are noted in the transcript.
 */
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
    // "text WORDS...": the words are kept as they are.
    const bool typed = Lower(answer.substr(0, 5)) == "text " || Lower(answer) == "text";
    // A button answer is one word, so a second word is an error; only typed text may hold spaces.
    // Lines before the bad one have already been added.
    if (answer.empty() || (!typed && answer.find_first_of(" \t") != std::string_view::npos)) {
      if (error) *error = "line " + std::to_string(lineNo) + ": expected \"KEY ANSWER\"";
      return false;
    }
    Add(line.substr(0, gap), answer);
  }
  return true;
}

void ScriptedDialogs::Add(std::string_view key, std::string_view answer) {
  // Only the first word is folded: a typed text keeps its case.
  const size_t gap = answer.find_first_of(" \t");
  std::string folded = Lower(answer.substr(0, gap));
  if (gap != std::string_view::npos) folded += std::string(answer.substr(gap));
  byKey_[Lower(key)].list.push_back(std::move(folded));
}

// The pointer leads into the stored list, so an Add for the same key may invalidate it. With two
// answers, the calls give the first (last = false), the second (last = true), then the second
// again (last = true).
const std::string* ScriptedDialogs::NextAnswer(std::string_view key, bool* last) {
  auto it = byKey_.find(Lower(key));
  if (it == byKey_.end() || it->second.list.empty()) return nullptr;
  Answers& a = it->second;
  const std::string* answer = &a.list[std::min(a.next, a.list.size() - 1)];
  if (a.next < a.list.size()) ++a.next;
  if (last) *last = a.next >= a.list.size();
  return answer;
}

void ScriptedDialogs::Fail(std::string_view key, const std::string& why) {
  // Later failures are dropped, so the key and the reason belong to the same dialog, the first
  // that failed.
  if (!failedKey_.empty()) return;
  failedKey_ = std::string(key);
  failure_ = why;
}

TextInputResult ScriptedDialogs::RunTextInput(const TextInputRequest& request) {
  TextInputResult result{false, request.text};
  while (true) {
    bool last = false;
    const std::string* answer = NextAnswer(request.key, &last);
    if (!answer) {
      Fail(request.key, "no answer for the dialog " + request.key);
      return result;
    }
    if (*answer == "cancel") {
      transcript_.push_back(request.key + " cancel");
      return result;
    }
    if (answer->rfind("text", 0) == 0 &&
        (answer->size() == 4 || (*answer)[4] == ' ' || (*answer)[4] == '\t')) {
      // A bare "text" gives an empty string; "ok" leaves the text as it is, be it the request's or
      // the one a refused answer typed before.
      result.text = std::string(Trim(std::string_view(*answer).substr(4)));
    } else if (*answer != "ok") {
      Fail(request.key, "the dialog " + request.key + " has no answer '" + *answer +
                            "' (ok, cancel, text WORDS...)");
      return result;
    }
    const std::string refusal = request.check ? request.check(result.text) : std::string();
    transcript_.push_back(request.key + " " + *answer +
                          (refusal.empty() ? "" : " (" + refusal + ")"));
    if (refusal.empty()) {
      result.confirmed = true;
      return result;
    }
    // The dialog stays open for the next answer; without one it would wait
    // for ever.
    if (last) {
      Fail(request.key, "the dialog " + request.key + " refused the last answer: " + refusal);
      return result;
    }
  }
}

// Compares the stored answer with each button's lower-cased word and returns the first match's
// result. On failure the caller gets closeResult, and Failed() tells that apart from a real
// answer.
int ScriptedDialogs::Run(const DialogRequest& request) {
  auto fail = [&](const std::string& why) {
    Fail(request.key, why);
    return request.closeResult;
  };
  const std::string* next = NextAnswer(request.key, nullptr);
  if (!next) return fail("no answer for the dialog " + request.key);
  const std::string& answer = *next;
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

// The text and utility commands of the built-in group: \crc \rep \pos \fmt
// \div \copy \trim \code, the pattern commands \bsub \btra \bmat \bspl, and
// \fstr \fint \fexs. Results go to the global ResultInt and ResultStr;
// variable arguments are references assigned at the current scope.
#include <algorithm>

#include "script/command_code.h"
#include "script/command_groups.h"
#include "script/error_log.h"
#include "script/interpreter.h"
#include "script/regex_service.h"
#include "script/script_format.h"
#include "script/script_messages.h"
#include "script/text_utils.h"
#include "script/value.h"
#include "script/value_text.h"
#include "storage/game_files.h"
#include "storage/scramble.h"

namespace kel {

namespace {

// Evaluates word i as an expression and keeps only its text, so an integer argument arrives as the
// decimal text it carries.
std::string ArgText(TKelScript& s, const TWordBuf& w, int i) {
  return s.Evaluate(w.Word(i)).TextValue;
}

// Assigns text to the variable word i names; an empty word assigns nothing,
// and a name no table holds is skipped without a message.
void AssignTo(TKelScript& s, const TWordBuf& w, int i, std::string text) {
  std::string_view name = w.Word(i);
  if (!name.empty()) s.Calc().AssignVariableStr(name, s.ScopeLevel, std::move(text));
}

void Crc(TKelScript& s, const TWordBuf& w) { s.SetResultStr(Crc16Text(ArgText(s, w, 1))); }

// Word 1 is the text, word 2 what to look for, word 3 what replaces it, with ASCII case ignored in
// the search.
void Rep(TKelScript& s, const TWordBuf& w) {
  const std::string text = ArgText(s, w, 1);
  const std::string old = ArgText(s, w, 2);
  const std::string replacement = ArgText(s, w, 3);
  uint64_t length = 0;
  auto replaced = ReplaceAllNoCase(text, old, replacement, kMaxTextBytes, &length);
  // length is filled in only on this failing path. The result is emptied as well, so a script does
  // not go on with the text of an earlier command.
  if (!replaced) {
    s.ReportError(script_text::ReplaceTooLong() + std::to_string(length));
    s.SetResultStr({});
    return;
  }
  s.SetResultStr(std::move(*replaced));
}

void Pos(TKelScript& s, const TWordBuf& w) {
  const std::string part = ArgText(s, w, 1);
  const std::string text = ArgText(s, w, 2);
  const size_t at = FindOnBoundary(text, part);
  // Turns the offset into a 1-based byte position and leaves 0 for not found: "b" in "abc" is at
  // offset 1 and gives 2. A double-byte character before the match counts as two.
  s.SetResultInt(at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1));
}

void Fmt(TKelScript& s, const TWordBuf& w) {
  const std::string format = ArgText(s, w, 1);
  const TReturnValue value = s.Evaluate(w.Word(2));
  // A format that FormatValue cannot apply gives an empty text rather than an error here.
  s.SetResultStr(FormatValue(format, value).value_or(std::string()));
}

void Div(TKelScript& s, const TWordBuf& w) {
  const std::string separator = ArgText(s, w, 1);
  const std::string text = ArgText(s, w, 2);
  TWordBuf pieces;
  SplitWords(pieces, text, separator);
  // Pieces go to the words from 3 on. With a Count of 5, k takes 0 and 1 and fills words 3 and 4;
  // further pieces are dropped.
  for (int k = 0; k + 3 < w.Count; ++k) AssignTo(s, w, k + 3, std::string(pieces.Word(k)));
}

void Copy(TKelScript& s, const TWordBuf& w) {
  const std::string text = ArgText(s, w, 1);
  // A start below 1 is taken as 1. Start and count are in bytes, not characters.
  const int64_t start = std::max<int64_t>(s.Evaluate(w.Word(2)).IntValue, 1);
  const int64_t count = s.Evaluate(w.Word(3)).IntValue;
  std::string out;
  // substr throws when its start lies past the end, and a negative count would turn into a huge
  // size, so both are caught first. For five bytes, start 4 and count 10 give the last two.
  if (count >= 0 && start <= static_cast<int64_t>(text.size()))
    out = text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
  s.SetResultStr(std::move(out));
}

void Trim(TKelScript& s, const TWordBuf& w) {
  // TrimBlanks returns a view into the temporary from ArgText, so it must be copied to a string
  // within this same expression.
  s.SetResultStr(std::string(TrimBlanks(ArgText(s, w, 1))));
}

void Code(TKelScript& s, const TWordBuf& w) {
  const int32_t mode = s.Evaluate(w.Word(1)).IntValue;
  const std::string text = ArgText(s, w, 2);
  // Both directions run ScrambleText; mode decides whether the hexadecimal step comes after it or
  // before it.
  s.SetResultStr(mode == 0 ? HexEncode(ScrambleText(text)) : ScrambleText(HexDecode(text)));
}

// The pattern commands take word 1 as written, inside its quotes.
void Subst(TKelScript& s, const TWordBuf& w) {
  const std::string pattern = InnerText(w.Word(1));
  // When the substitution fails or no service is installed, the result is the evaluated word 2
  // unchanged.
  s.SetResultStr(s.Context().services.RegexSubst(pattern, ArgText(s, w, 2)));
}

void Match(TKelScript& s, const TWordBuf& w) {
  const std::string pattern = InnerText(w.Word(1));
  std::vector<std::string> list = s.Context().services.RegexMatch(pattern, ArgText(s, w, 2));
  // Bounded by the results and by the variables given: four results with a Count of 5 assign two.
  // Variables beyond the results keep their old values.
  const int n = std::min(static_cast<int>(list.size()), std::max(w.Count - 3, 0));
  for (int i = 0; i < n; ++i) AssignTo(s, w, i + 3, std::move(list[static_cast<size_t>(i)]));
}

// Word 1 evaluated without messages; kind 4 (and an unresolved token) when it
// is blank or cannot be evaluated.
TReturnValue QuietValue(TKelScript& s, const TWordBuf& w) {
  std::string_view expr = TrimBlanks(w.Word(1));
  if (expr.empty()) return {};
  // Messages are off for this one evaluation only, because a failure here is an expected outcome
  // that selects the caller's default.
  s.Calc().SetErrorsOn(false);
  TReturnValue v = s.Evaluate(expr);
  s.Calc().SetErrorsOn(true);
  return v;
}

void Fstr(TKelScript& s, const TWordBuf& w) {
  // The default is evaluated first and with messages on, so a faulty default is still reported,
  // even when it turns out not to be needed.
  const TReturnValue def = s.Evaluate(w.Word(2));
  const TReturnValue v = QuietValue(s, w);
  switch (v.ValueKind) {
    case kValueInteger:
      s.SetResultStr(DecimalText(v.IntValue));
      break;
    case kValueString:
    case kValueObject:
      s.SetResultStr(v.TextValue);
      break;
    default:
      s.SetResultStr(def.TextValue);
      break;
  }
}

void Fint(TKelScript& s, const TWordBuf& w) {
  const TReturnValue def = s.Evaluate(w.Word(2));
  const TReturnValue v = QuietValue(s, w);
  switch (v.ValueKind) {
    case kValueInteger:
      s.SetResultInt(v.IntValue);
      break;
    case kValueString:
    case kValueObject:
      // The text is read again with the default as fallback, because v.IntValue is 0 both for "0"
      // and for text that is no number. With a default of 7, "abc" gives 7.
      s.SetResultInt(IntOfText(v.TextValue, def.IntValue));
      break;
    default:
      s.SetResultInt(def.IntValue);
      break;
  }
}

void Fexs(TKelScript& s, const TWordBuf& w) {
  s.SetResultInt(s.Files().Resolve(ArgText(s, w, 1)).empty() ? 0 : 1);
}

constexpr CommandEntry kStringCommands[] = {
    {"crc"_cmd, Crc},    {"rep"_cmd, Rep},    {"pos"_cmd, Pos},    {"fmt"_cmd, Fmt},
    {"div"_cmd, Div},    {"copy"_cmd, Copy},  {"trim"_cmd, Trim},  {"code"_cmd, Code},
    {"bsub"_cmd, Subst}, {"btra"_cmd, Subst}, {"bmat"_cmd, Match}, {"bspl"_cmd, Match},
    {"fstr"_cmd, Fstr},  {"fint"_cmd, Fint},  {"fexs"_cmd, Fexs},
};

}  // namespace

// The handlers are local to this file, so the table is the one way to reach them; a new command
// needs a handler of the same signature and a row there.
bool StringCommand(TKelScript& script, int32_t code, const TWordBuf& words) {
  return RunFromTable(kStringCommands, code, script, words);
}

}  // namespace kel

#include "script/scope_commands.h"

#include <string>

#include "script/error_log.h"
#include "script/interpreter.h"
#include "text/cp932.h"

namespace kel {

using text::operator""_sj;

void ScopeCommand(TKelScript& s, const TWordBuf& w) {
  static const std::string kNotObject = "オブジェクト型以外の変数はスコープ出来ません："_sj;
  for (auto& slot : s.Scope) slot.clear();
  if (w.Count <= 1) {
    s.Scope[0] = "sys";
    return;
  }
  for (int k = 0; k + 1 < w.Count; ++k) {
    const std::string_view arg = w.Word(k + 1);
    TReturnValue v = s.Evaluate(arg);
    if (v.ValueKind != kValueObject) {
      s.ReportError(kNotObject + std::string(arg));
      continue;
    }
    if (static_cast<size_t>(k) < s.Scope.size()) s.Scope[static_cast<size_t>(k)] = v.TextValue;
  }
}

void SwapCommand(TKelScript& s, const TWordBuf& w) {
  static const std::string kNeedObject = "オブジェクト型を渡してください:"_sj;
  static const std::string kSwapFailed = "オブジェクトのスワップに失敗しました:"_sj;
  const std::string_view a = w.Word(1);
  const std::string_view b = w.Word(2);
  const TReturnValue va = s.Evaluate(a);
  const TReturnValue vb = s.Evaluate(b);
  if (va.ValueKind != kValueObject) s.ReportError(kNeedObject + std::string(a));
  if (vb.ValueKind != kValueObject) s.ReportError(kNeedObject + std::string(b));
  if (!s.Objects().SwapObjects(va.TextValue, vb.TextValue))
    s.ReportError(kSwapFailed + std::string(a) + "/" + std::string(b));
}

}  // namespace kel

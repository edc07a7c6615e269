/*
 * Both commands evaluate their argument words and expect object values, whose text is the object
 * name handed on to the scope slots or the object table.
 */
#include "script/scope_commands.h"

#include <string>

#include "script/error_log.h"
#include "script/interpreter.h"
#include "script/script_messages.h"
#include "text/cp932.h"

namespace kel {

void ScopeCommand(TKelScript& s, const TWordBuf& w) {
  // Emptied before any argument is evaluated, so a refused argument leaves no name from the
  // previous scope behind.
  for (auto& slot : s.Scope) slot.clear();
  if (w.Count <= 1) {
    s.Scope[0] = "sys";
    return;
  }
  for (int k = 0; k + 1 < w.Count; ++k) {
    const std::string_view arg = w.Word(k + 1);
    TReturnValue v = s.Evaluate(arg);
    if (v.ValueKind != kValueObject) {
      s.ReportError(script_text::ScopeNeedsObject() + std::string(arg));
      continue;
    }
    // Slots follow argument positions: when the first of two arguments is refused, the second
    // still lands in slot 1.
    if (static_cast<size_t>(k) < s.Scope.size()) s.Scope[static_cast<size_t>(k)] = v.TextValue;
  }
}

void SwapCommand(TKelScript& s, const TWordBuf& w) {
  const std::string_view a = w.Word(1);
  const std::string_view b = w.Word(2);
  const TReturnValue va = s.Evaluate(a);
  const TReturnValue vb = s.Evaluate(b);
  if (va.ValueKind != kValueObject) s.ReportError(script_text::SwapNeedsObject() + std::string(a));
  if (vb.ValueKind != kValueObject) s.ReportError(script_text::SwapNeedsObject() + std::string(b));
  if (!s.Objects().SwapObjects(va.TextValue, vb.TextValue))
    s.ReportError(script_text::SwapFailed() + std::string(a) + "/" + std::string(b));
}

}  // namespace kel

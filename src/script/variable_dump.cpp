// The --dump-vars listing of every variable element.
#include "script/calculation.h"

namespace kel {

namespace {

// Writes one line per element, such as "g:score[3]=12", or "l2:i[0]=5" when withLevel adds the
// scope. The number in brackets is the flat position, also for arrays of several dimensions.
void DumpTable(const TValue& table, char tag, bool withLevel, std::string& out) {
  for (int v = 0; v < table.Count(); ++v) {
    const TValueData& d = table.Data(v);
    if (!d.array) continue;
    TReturnValue e;
    for (int32_t i = 0; i < d.array->size; ++i) {
      // Goes around TValue::ReadAt, so read locks do not apply and TextValue is empty for
      // integers.
      d.array->ReadElement(i, e);
      out += tag;
      if (withLevel) AppendDecimal(out, d.scope);
      out += ':';
      out += d.array->name;
      out += '[';
      AppendDecimal(out, i);
      out += "]=";
      if (e.ValueKind == kValueInteger) {
        AppendDecimal(out, e.IntValue);
      } else {
        out += e.TextValue;
      }
      out += '\n';
    }
  }
}

}  // namespace

std::string DumpVariables(const TKelCalculation& calc) {
  std::string out;
  DumpTable(calc.SystemVars, 's', false, out);
  DumpTable(calc.GlobalVars, 'g', false, out);
  DumpTable(calc.LocalVars, 'l', true, out);
  return out;
}

}  // namespace kel

// The evaluator on arbitrary expression texts: no crash, no unbounded work,
// and the cached path must give exactly what the plain path gives (value,
// messages, variables), also when the compiled form is replayed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "script/calculation.h"
#include "script/error_log.h"

namespace {

struct Outcome {
  kel::TReturnValue value;
  std::vector<std::string> messages;
  std::string variables;
};

void Declare(kel::TKelCalculation& c) {
  for (const char* ref : {"x", "y", "i", "a(4)", "g(3,3)"})
    c.DeclareVariable(ref, "int", kel::kVarAllFlags, kel::kTableGlobal, kel::kValueInteger, 0);
  c.DeclareVariable("s", "str", kel::kVarAllFlags, kel::kTableGlobal, kel::kValueString, 0);
  c.DeclareVariable("l", "int", kel::kVarAllFlags, kel::kTableLocal, kel::kValueInteger, 1);
  c.DeclareVariable("ro", "int", kel::kVarRead, kel::kTableGlobal, kel::kValueInteger, 0);
  c.AssignVariableInt("x", 0, 5);
  c.AssignVariableInt("i", 0, 1);
  c.AssignVariableStr("s", 0, "abc");
}

Outcome Run(const std::string& text, bool cached, bool replay) {
  kel::ErrorLog log;  // no file: the lines stay in memory
  kel::TKelCalculation calc(log);
  calc.SetExpressionCache(cached);
  Declare(calc);
  if (replay) {
    calc.Evaluate(text, 1);
    calc.ClearGameVariables();
    Declare(calc);
    log.Clear();
  }
  Outcome o;
  o.value = calc.Evaluate(text, 1);
  o.messages = log.Lines();
  o.variables = kel::DumpVariables(calc);
  return o;
}

bool Same(const Outcome& a, const Outcome& b) {
  return a.value.ValueKind == b.value.ValueKind && a.value.IntValue == b.value.IntValue &&
         a.value.TextValue == b.value.TextValue && a.messages == b.messages &&
         a.variables == b.variables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Outcome plain = Run(text, false, false);
  if (!Same(plain, Run(text, true, false))) std::abort();
  if (!Same(plain, Run(text, true, true))) std::abort();
  return 0;
}

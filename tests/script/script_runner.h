// Runs a small game folder through the interpreter tick by tick, the way the
// headless driver does, and reads its variables back.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "script/interpreter.h"
#include "script/script_fixture.h"
#include "text/cp932.h"

namespace kel::test {

class ScriptRun {
 public:
  // startup is the UTF-8 text of "Startup.s".
  explicit ScriptRun(std::string_view startup = {}) {
    if (!startup.empty()) folder.Script("Startup.s", startup);
  }

  // Starts at "@@TOP" of "Startup.s" and ticks until the script ends, an
  // error is reported or maxTicks have run. Returns the ticks run.
  int Run(int maxTicks = 200, int tickMs = 25) {
    script.Init();
    script.StartGame("Startup.s");
    return Ticks(maxTicks, tickMs);
  }
  int Ticks(int maxTicks, int tickMs = 25) {
    int n = 0;
    while (n < maxTicks && !script.ErrorFlag() && !script.AtScriptEnd()) {
      script.Step(tickMs, true);
      ++n;
    }
    return n;
  }

  TReturnValue Var(std::string_view reference) {
    TReturnValue v;
    script.Calc().ReadVariable(reference, script.ScopeLevel, v);
    return v;
  }
  int32_t Int(std::string_view reference) { return Var(reference).IntValue; }
  // The text of a variable, as UTF-8.
  std::string Str(std::string_view reference) { return text::Cp932ToUtf8(Var(reference).TextValue); }

  // The logged lines as UTF-8.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& l : folder.context.log.Lines()) out.push_back(text::Cp932ToUtf8(l));
    return out;
  }
  // The "[ERROR]:" messages only, without the prefix, as UTF-8.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& l : Errors())
      if (l.rfind("[ERROR]:", 0) == 0) out.push_back(l.substr(8));
    return out;
  }

  ScriptFolder folder;
  TKelScript script{folder.context};
};

}  // namespace kel::test

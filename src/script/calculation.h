// The expression evaluator and owner of the three variable tables. Every
// command argument is evaluated here; its rules are the language's value rules.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/value.h"
#include "script/value_object_hooks.h"
#include "script/variable_table.h"

namespace kel {

class ErrorLog;

class ExpressionCache;
struct ExpressionProgram;
struct ExprEffect;
struct ExprOperand;
struct ExprSlot;
enum class ExprOp : uint8_t;

// Table numbers of TableOf and DeclareVariable.
inline constexpr int kTableNone = 0;
inline constexpr int kTableSystem = 1;
inline constexpr int kTableGlobal = 2;
inline constexpr int kTableLocal = 3;

class TKelCalculation {
 public:
  // Messages of the evaluator and the tables go to log.
  explicit TKelCalculation(ErrorLog& log);
  ~TKelCalculation();
  TKelCalculation(const TKelCalculation&) = delete;
  TKelCalculation& operator=(const TKelCalculation&) = delete;

  TValue SystemVars;  // \svar: kept across resets, stored in the system data
  TValue GlobalVars;  // \gvar and the predeclared variables, stored in saves
  TValue LocalVars;   // \var: each variable has its subroutine level as scope

  // While off, no message of the evaluator or of the tables is written. Sets
  // the three tables' flags too.
  bool ErrorsOn() const { return errors_on_; }
  void SetErrorsOn(bool on);

  // Installs the object services on the three tables (null: none).
  void SetObjectHooks(ValueObjectHooks* hooks);

  // ---- Expressions ----
  // Evaluates text at subroutine level scope. Empty text gives kind 4 without
  // a message; a failure gives kind 4 and the messages.
  TReturnValue Evaluate(std::string_view text, int32_t scope);
  // Convenience: the number / text of Evaluate.
  int32_t EvaluateInt(std::string_view text, int32_t scope) {
    return Evaluate(text, scope).IntValue;
  }
  std::string EvaluateText(std::string_view text, int32_t scope) {
    return Evaluate(text, scope).TextValue;
  }
  // The operand rules applied to one token (a literal, a quoted string or a
  // variable reference).
  TReturnValue ResolveOperand(std::string_view token, int32_t scope);

  // The cache of tokenized and converted expressions (on by default). It
  // replays the side effects of tokenizing (increments, messages) in their
  // order, so nothing a script can see differs; off measures the plain path.
  void SetExpressionCache(bool on);
  bool ExpressionCacheOn() const { return cache_on_; }
  void ClearExpressionCache();

  // ---- Variables by reference ("name", "name(1,x+1)", "name[2]") ----
  // kTableNone, or the first table holding the base name: locals at scope,
  // then globals, then system variables.
  int TableOf(std::string_view reference, int32_t scope) const;
  // Declares "name" or "name(d1,...,d4)" (dimension expressions evaluated at
  // scope; values of 0 or less become 1) in table 1-3. False when the name is
  // already visible in any table, the table is 0, more than four dimensions
  // are given, or the size is refused.
  bool DeclareVariable(std::string_view reference, std::string_view objectType, uint16_t flags,
                       int table, uint8_t elementKind, int32_t scope);
  // Undeclares in the table TableOf names, without force. No message.
  bool DeleteVariable(std::string_view reference, int32_t scope);
  // Evaluates the subscripts and reads the element (locks respected). A name
  // that no table holds gives false and kind 4 without a message.
  bool ReadVariable(std::string_view reference, int32_t scope, TReturnValue& out);
  // Evaluates the subscripts and writes the element (locks respected). False
  // when no table holds the name (no message then).
  bool AssignVariable(std::string_view reference, int32_t scope, const TReturnValue& value);
  bool AssignVariableInt(std::string_view reference, int32_t scope, int32_t value);
  bool AssignVariableStr(std::string_view reference, int32_t scope, std::string text);
  // "name[i]" for a reference with exactly one subscript, else the name.
  std::string VariableRef(std::string_view reference, int32_t scope);

  // ---- Lifecycle helpers for the interpreter ----
  // Removes the locals of every level above level.
  void DropLocalScopesAbove(int32_t level) { LocalVars.DropScopesAbove(level); }
  // The reset: global and local variables go (objects of owning object arrays
  // are deleted); system variables stay.
  void ClearGameVariables();

  // Current nesting of Evaluate calls (subscripts, increments).
  int EvaluationDepth() const { return depth_; }

 private:
  using Slot = ExprSlot;
  class LiveEffects;

  TReturnValue Run(const ExpressionProgram& program, int32_t scope);
  void PerformEffect(const ExprEffect& effect, int32_t scope);
  // The operand rules for one classified token.
  void Resolve(Slot& slot, int32_t scope);
  bool ApplyOperator(ExprOp op, TReturnValue& l, const TReturnValue& r);
  // Whether the texts of l and r joined stay within kMaxTextBytes; reports
  // the length when not.
  bool JoinFits(const TReturnValue& l, const TReturnValue& r) const;
  // The table holding name (locals at scope, then globals, then system
  // variables) and the variable's index there; kTableNone when none.
  int FindTable(std::string_view name, int32_t hash, int32_t scope, int* index) const;
  int FindTableMemo(const ExprOperand& ref, int32_t scope, int* index) const;
  // Evaluates up to four subscripts; more are refused with the evaluation error.
  bool EvaluateSubscripts(const ExprOperand& ref, int32_t scope, ValueIndex& out);
  // ReadVariable / AssignVariable on a parsed reference. reportUndefined: the
  // evaluator's "未定義の変数：" message for a failed read.
  bool ReadReference(const ExprOperand& ref, int32_t scope, TReturnValue& out,
                     bool reportUndefined);
  bool WriteReference(const ExprOperand& ref, int32_t scope, const TReturnValue& value);
  TValue* TableByNumber(int table);
  const TValue* TableByNumber(int table) const;
  void Report(const std::string& message) const;

  ErrorLog& log_;
  bool errors_on_ = true;
  bool cache_on_ = true;
  int depth_ = 0;
  int evaluations_ = 0;  // started within the current outermost evaluation
  bool budget_reported_ = false;
  std::unique_ptr<ExpressionCache> cache_;
  // Operand stacks, one per evaluation depth (made when first used), kept
  // between evaluations so that their texts keep their storage.
  std::vector<std::unique_ptr<ExprSlot[]>> stacks_;
};

// One line per element of every variable: "s:name[i]=text", "g:name[i]=text",
// "l<level>:name[i]=text", tables in that order, variables in declaration
// order, integers in decimal, texts as stored; lines end with "\n".
std::string DumpVariables(const TKelCalculation& calc);

}  // namespace kel

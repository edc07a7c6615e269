// TKelCalculation: the three tables and the by-reference variable operations.
#include "script/calculation.h"

#include <utility>

#include "script/expression_cache.h"
#include "script/expression_program.h"
#include "script/script_messages.h"
#include "text/cp932.h"

namespace kel {

// The tables keep the log's address, so the log must outlive this object.
TKelCalculation::TKelCalculation(ErrorLog& log)
    : log_(log), cache_(std::make_unique<ExpressionCache>()) {
  SystemVars.SetErrorLog(&log);
  GlobalVars.SetErrorLog(&log);
  LocalVars.SetErrorLog(&log);
}

// Defined here, where ExpressionCache is a complete type, because unique_ptr needs that to delete
// it.
TKelCalculation::~TKelCalculation() = default;

// The tables keep switches of their own, which must stay in step with errors_on_.
void TKelCalculation::SetErrorsOn(bool on) {
  errors_on_ = on;
  SystemVars.ErrorsOn = GlobalVars.ErrorsOn = LocalVars.ErrorsOn = on ? 1 : 0;
}

void TKelCalculation::SetObjectHooks(ValueObjectHooks* hooks) {
  SystemVars.SetObjectHooks(hooks);
  GlobalVars.SetObjectHooks(hooks);
  LocalVars.SetObjectHooks(hooks);
}

void TKelCalculation::SetExpressionCache(bool on) {
  cache_on_ = on;
  // Entries are dropped only at depth 0. If the cache is switched off deeper than that, they stay
  // until a later call clears them at depth 0.
  if (!on && depth_ == 0) cache_->Clear();
}

void TKelCalculation::ClearExpressionCache() {
  if (depth_ == 0) cache_->Clear();
}

// Unknown numbers give null, which DeclareVariable relies on to refuse a bad table.
TValue* TKelCalculation::TableByNumber(int table) {
  switch (table) {
    case kTableSystem:
      return &SystemVars;
    case kTableGlobal:
      return &GlobalVars;
    case kTableLocal:
      return &LocalVars;
    default:
      return nullptr;
  }
}

const TValue* TKelCalculation::TableByNumber(int table) const {
  return const_cast<TKelCalculation*>(this)->TableByNumber(table);
}

// The search order is local, global, system, so a local name hides the others. Only locals are
// looked up by scope; the other two tables use scope 0, the same value that DeclareVariable
// stores. When nothing is found, index is -1.
int TKelCalculation::FindTable(std::string_view name, int32_t hash, int32_t scope,
                               int* index) const {
  int i = LocalVars.FindVariable(name, hash, scope);
  if (i >= 0) return *index = i, kTableLocal;
  i = GlobalVars.FindVariable(name, hash, 0);
  if (i >= 0) return *index = i, kTableGlobal;
  i = SystemVars.FindVariable(name, hash, 0);
  if (i >= 0) return *index = i, kTableSystem;
  *index = -1;
  return kTableNone;
}

// Remembers the last lookup inside the operand itself. It is reused only while the scope and the
// generations of all three tables are unchanged, since a new local could hide a global found
// earlier. Misses are remembered too, as kTableNone with -1. This depends on a table changing its
// generation whenever a declaration or deletion could alter the answer.
int TKelCalculation::FindTableMemo(const ExprOperand& ref, int32_t scope, int* index) const {
  const uint64_t gens[3] = {LocalVars.Generation(), GlobalVars.Generation(),
                            SystemVars.Generation()};
  if (ref.memoScope == scope && ref.memoGen[0] == gens[0] && ref.memoGen[1] == gens[1] &&
      ref.memoGen[2] == gens[2]) {
    *index = ref.memoIndex;
    return ref.memoTable;
  }
  int table = FindTable(ref.name, ref.nameHash, scope, index);
  for (int k = 0; k < 3; ++k) ref.memoGen[k] = gens[k];
  ref.memoScope = scope;
  ref.memoTable = table;
  ref.memoIndex = *index;
  return table;
}

bool TKelCalculation::EvaluateSubscripts(const ExprOperand& ref, int32_t scope, ValueIndex& out) {
  const size_t n = ref.subscripts.size();
  // This check also protects the fixed array below.
  if (n > 4) {
    // Room for four subscripts only: more are refused.
    Report(script_text::EvaluationFailed());
    return false;
  }
  int32_t written[4] = {0, 0, 0, 0};
  // Subscripts are evaluated from left to right, and only the integer field of each result is
  // used.
  for (size_t k = 0; k < n; ++k) written[k] = Evaluate(ref.subscripts[k], scope).IntValue;
  out = ValueIndex::FromWritten(written, static_cast<int>(n));
  return true;
}

// The name is looked up before the subscripts, so an undefined variable fails without evaluating
// them. Every failure sets out to a none value, and with reportUndefined it is logged as an
// undefined variable, even when the cause was a refused subscript count or a failed ReadAt.
bool TKelCalculation::ReadReference(const ExprOperand& ref, int32_t scope, TReturnValue& out,
                                    bool reportUndefined) {
  auto fail = [&] {
    if (reportUndefined) Report(script_text::UndefinedVariable() + ref.text);
    out = MakeNoneValue();
    return false;
  };
  int index = -1;
  if (FindTableMemo(ref, scope, &index) == kTableNone) return fail();
  ValueIndex vi;
  if (!EvaluateSubscripts(ref, scope, vi)) return fail();
  // Subscripts cannot declare anything, but look again in case they did.
  int table = FindTableMemo(ref, scope, &index);
  if (table == kTableNone) return fail();
  if (!TableByNumber(table)->ReadAt(index, ref.name, vi, false, out)) return fail();
  return true;
}

// Follows the order of ReadReference but logs nothing of its own for an unknown name; the caller
// learns of it from the false result.
bool TKelCalculation::WriteReference(const ExprOperand& ref, int32_t scope,
                                     const TReturnValue& value) {
  int index = -1;
  if (FindTableMemo(ref, scope, &index) == kTableNone) return false;
  ValueIndex vi;
  if (!EvaluateSubscripts(ref, scope, vi)) return false;
  // The first index may be stale once the subscripts have been evaluated.
  int table = FindTableMemo(ref, scope, &index);
  if (table == kTableNone) return false;
  return TableByNumber(table)->WriteAt(index, ref.name, vi, false, value);
}

// Subscripts are parsed but not evaluated, so the answer concerns the variable as a whole and not
// whether an element exists.
int TKelCalculation::TableOf(std::string_view reference, int32_t scope) const {
  ExprOperand ref;
  ParseReferenceOperand(reference, ref);
  int index = -1;
  return FindTable(ref.name, ref.nameHash, scope, &index);
}

bool TKelCalculation::DeclareVariable(std::string_view reference, std::string_view objectType,
                                      uint16_t flags, int table, uint8_t elementKind,
                                      int32_t scope) {
  TValue* target = TableByNumber(table);
  if (!target) return false;
  ExprOperand ref;
  ParseReferenceOperand(reference, ref);
  int index = -1;
  // A name visible in any table blocks the declaration, so a local cannot be declared over an
  // existing global.
  if (FindTable(ref.name, ref.nameHash, scope, &index) != kTableNone) return false;
  if (ref.subscripts.size() > 4) {
    Report(script_text::EvaluationFailed());
    return false;
  }
  // The last dimension written is D0; missing ones and values below 1 are 1.
  int32_t dims[4] = {1, 1, 1, 1};
  const size_t n = ref.subscripts.size();
  for (size_t k = 0; k < n; ++k) {
    int32_t d = Evaluate(ref.subscripts[k], scope).IntValue;
    // Dimensions are filled from the back: for 2 and then 3, n is 2, so dims[1] becomes 2 and
    // dims[0] becomes 3, and Declare receives 1, 1, 2, 3.
    dims[n - 1 - k] = d < 1 ? 1 : d;
  }
  return target->Declare(ref.name, objectType, false, flags, elementKind,
                         table == kTableLocal ? scope : 0, dims[3], dims[2], dims[1], dims[0]);
}

// Removes the whole variable from the first table where it is visible; subscripts in the reference
// have no effect. The scope passed on must match the one used when declaring, which is 0 for
// globals and system variables.
bool TKelCalculation::DeleteVariable(std::string_view reference, int32_t scope) {
  ExprOperand ref;
  ParseReferenceOperand(reference, ref);
  int index = -1;
  int table = FindTable(ref.name, ref.nameHash, scope, &index);
  if (table == kTableNone) return false;
  return TableByNumber(table)->Undeclare(ref.name, table == kTableLocal ? scope : 0, false);
}

// Undefined names are not logged here; the caller gets false and a none value.
bool TKelCalculation::ReadVariable(std::string_view reference, int32_t scope, TReturnValue& out) {
  ExprOperand ref;
  ParseReferenceOperand(reference, ref);
  return ReadReference(ref, scope, out, false);
}

// The operand lives only for this call, so its memo saves no more than the second lookup in
// WriteReference.
bool TKelCalculation::AssignVariable(std::string_view reference, int32_t scope,
                                     const TReturnValue& value) {
  ExprOperand ref;
  ParseReferenceOperand(reference, ref);
  return WriteReference(ref, scope, value);
}

bool TKelCalculation::AssignVariableInt(std::string_view reference, int32_t scope, int32_t value) {
  TReturnValue v;
  v.ValueKind = kValueInteger;
  v.IntValue = value;
  return AssignVariable(reference, scope, v);
}

bool TKelCalculation::AssignVariableStr(std::string_view reference, int32_t scope,
                                        std::string text) {
  TReturnValue v;
  v.ValueKind = kValueString;
  v.TextValue = std::move(text);
  return AssignVariable(reference, scope, v);
}

// Fixes a single subscript at its present value, so the text keeps naming the same element after
// the index variable changes: with i at 3, x[i] becomes x[3]. With no subscript or several, only
// the name is returned. Whether the variable exists is not checked.
std::string TKelCalculation::VariableRef(std::string_view reference, int32_t scope) {
  ExprOperand ref;
  ParseReferenceOperand(reference, ref);
  std::string out = ref.name;
  if (ref.subscripts.size() == 1) {
    out += '[';
    AppendDecimal(out, Evaluate(ref.subscripts[0], scope).IntValue);
    out += ']';
  }
  return out;
}

// System variables are kept.
void TKelCalculation::ClearGameVariables() {
  GlobalVars.Clear();
  LocalVars.Clear();
}

}  // namespace kel

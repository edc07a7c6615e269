// Evaluate: compile (or find the compiled form in the cache), replay the side
// effects of tokenizing, then run the postfix items on the operand stack.
#include <memory>
#include <string>

#include "platform/false_warnings.h"
#include "script/calculation.h"
#include "script/error_log.h"
#include "script/expression_cache.h"
#include "script/expression_program.h"
#include "script/script_messages.h"
#include "text/cp932.h"

namespace kel {

namespace {

// Deepest nesting of Evaluate calls (subscripts inside subscripts, increments
// inside brackets); deeper ones fail with the evaluation error.
constexpr int kMaxEvaluationDepth = 32;
// Most evaluations one outermost evaluation may start. Increments evaluate
// their token twice ("t=t+1"), so nested increments multiply the work; an
// expression built to exploit that fails instead of stalling the engine.
constexpr int kMaxEvaluationsPerExpression = 10000;

void SetDecimal(TReturnValue& v, uint32_t bits) {
  v.IntValue = static_cast<int32_t>(bits);
  v.TextValue.clear();
  AppendDecimal(v.TextValue, v.IntValue);
}

void SetTruth(TReturnValue& v, bool truth) {
  v.ValueKind = kValueInteger;
  v.IntValue = truth ? 1 : 0;
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a one-character literal
  v.TextValue.assign(truth ? "1" : "0");
  KEL_GCC12_FALSE_WARNING_END
}

}  // namespace

class TKelCalculation::LiveEffects final : public ExprEffectSink {
 public:
  LiveEffects(TKelCalculation& calc, int32_t scope) : calc_(calc), scope_(scope) {}
  void Perform(const ExprEffect& effect) override { calc_.PerformEffect(effect, scope_); }

 private:
  TKelCalculation& calc_;
  int32_t scope_;
};

void TKelCalculation::Report(const std::string& message) const {
  if (errors_on_) log_.Report(message);
}

void TKelCalculation::PerformEffect(const ExprEffect& effect, int32_t scope) {
  if (effect.kind == ExprEffect::kIncrement) {
    Evaluate(effect.text, scope);
  } else {
    Report(script_text::UnclosedBracket());
  }
}

TReturnValue TKelCalculation::Evaluate(std::string_view text, int32_t scope) {
  if (text.empty()) return MakeNoneValue();
  if (depth_ == 0) {
    evaluations_ = 0;
    budget_reported_ = false;
  }
  if (++evaluations_ > kMaxEvaluationsPerExpression) {
    if (!budget_reported_) Report(script_text::EvaluationFailed());
    budget_reported_ = true;
    return MakeNoneValue();
  }
  if (depth_ >= kMaxEvaluationDepth) {
    Report(script_text::EvaluationFailed());
    return MakeNoneValue();
  }
  struct DepthGuard {
    int& d;
    explicit DepthGuard(int& x) : d(x) { ++d; }
    ~DepthGuard() { --d; }
  } guard(depth_);

  const bool cacheable = cache_on_ && text.size() <= ExpressionCache::kMaxTextBytes;
  if (cacheable) {
    if (const ExpressionProgram* program = cache_->Find(text)) {
      for (const ExprEffect& e : program->effects) PerformEffect(e, scope);
      return Run(*program, scope);
    }
  }
  auto program = std::make_unique<ExpressionProgram>();
  LiveEffects live(*this, scope);
  CompileExpression(text, live, *program);
  if (cacheable) {
    // Emptying the cache is safe only while no cached program is running,
    // that is in the outermost evaluation.
    if (const ExpressionProgram* stored = cache_->Insert(text, program, depth_ == 1))
      return Run(*stored, scope);
  }
  return Run(*program, scope);
}

TReturnValue TKelCalculation::ResolveOperand(std::string_view token, int32_t scope) {
  ExprOperand operand;
  ClassifyOperand(token, operand);
  Slot slot;
  slot.value.ValueKind = kValueToken;
  slot.src = &operand;
  Resolve(slot, scope);
  return std::move(slot.value);
}

void TKelCalculation::Resolve(Slot& slot, int32_t scope) {
  const ExprOperand* src = slot.src;
  if (!src) return;
  slot.src = nullptr;
  switch (src->form) {
    case ExprOperand::kEmpty:
      slot.value.ValueKind = kValueToken;
      slot.value.IntValue = 0;
      slot.value.TextValue.clear();
      return;
    case ExprOperand::kConstant:
      slot.value = src->constant;
      return;
    case ExprOperand::kReference:
      ReadReference(*src, scope, slot.value, true);
      return;
  }
}

bool TKelCalculation::JoinFits(const TReturnValue& l, const TReturnValue& r) const {
  const uint64_t joined = uint64_t{l.TextValue.size()} + r.TextValue.size();
  if (joined <= kMaxTextBytes) return true;
  Report(TextTooLongMessage(joined));
  return false;
}

bool TKelCalculation::ApplyOperator(ExprOp op, TReturnValue& l, const TReturnValue& r) {
  if (l.ValueKind == kValueNone || r.ValueKind == kValueNone) return false;
  const uint32_t a = static_cast<uint32_t>(l.IntValue);
  const uint32_t b = static_cast<uint32_t>(r.IntValue);
  // Arithmetic keeps L's kind and wraps in 32 bits.
  switch (op) {
    case ExprOp::kMul:
      SetDecimal(l, a * b);
      return true;
    case ExprOp::kDiv:
    case ExprOp::kMod: {
      if (r.IntValue == 0) {
        SetDecimal(l, 0);
        return true;
      }
      // In 64 bits: -2147483648 / -1 wraps to -2147483648 with remainder 0.
      int64_t x = l.IntValue, y = r.IntValue;
      SetDecimal(l, static_cast<uint32_t>(op == ExprOp::kDiv ? x / y : x % y));
      return true;
    }
    case ExprOp::kAdd:
      // "+" joins the texts, whatever the kinds.
      if (!JoinFits(l, r)) return false;
      l.IntValue = static_cast<int32_t>(a + b);
      l.TextValue += r.TextValue;
      return true;
    case ExprOp::kSub:
      SetDecimal(l, a - b);
      return true;
    case ExprOp::kShl:
      SetDecimal(l, a << (b & 31));
      return true;
    case ExprOp::kShr:
      SetDecimal(l, a >> (b & 31));  // logical: zeros enter from the left
      return true;
    case ExprOp::kAnd:
      if (!JoinFits(l, r)) return false;
      l.IntValue = static_cast<int32_t>(a & b);
      l.TextValue += r.TextValue;
      return true;
    case ExprOp::kOr:
      SetDecimal(l, a | b);
      return true;
    case ExprOp::kXor:
      SetDecimal(l, a ^ b);
      return true;
    case ExprOp::kEq:
    case ExprOp::kNe:
    case ExprOp::kLt:
    case ExprOp::kGt:
    case ExprOp::kLe:
    case ExprOp::kGe: {
      // The left operand chooses: integers compare numbers, anything else texts.
      int c;
      if (l.ValueKind == kValueInteger) {
        c = l.IntValue < r.IntValue ? -1 : (l.IntValue > r.IntValue ? 1 : 0);
      } else {
        c = text::CompareNoCase(l.TextValue, r.TextValue);
      }
      bool t = op == ExprOp::kEq   ? c == 0
               : op == ExprOp::kNe ? c != 0
               : op == ExprOp::kLt ? c < 0
               : op == ExprOp::kGt ? c > 0
               : op == ExprOp::kLe ? c <= 0
                                   : c >= 0;
      SetTruth(l, t);
      return true;
    }
    case ExprOp::kLogAnd:
    case ExprOp::kLogOr: {
      if (l.ValueKind != kValueInteger || r.ValueKind != kValueInteger) return false;
      bool t = op == ExprOp::kLogAnd ? (l.IntValue == 1 && r.IntValue == 1)
                                     : (l.IntValue == 1 || r.IntValue == 1);
      SetTruth(l, t);
      return true;
    }
    default:
      return false;
  }
}

TReturnValue TKelCalculation::Run(const ExpressionProgram& program, int32_t scope) {
  if (program.refused) {
    Report(script_text::EvaluationFailed());
    return MakeNoneValue();
  }
  if (stacks_.empty()) stacks_.resize(kMaxEvaluationDepth);
  auto& level = stacks_[static_cast<size_t>(depth_ - 1)];
  if (!level) level = std::make_unique<Slot[]>(kMaxPostfixItems);
  Slot* stack = level.get();
  int count = 0;
  // Operators work in place on the stack; a pop of an empty stack gives kind 4.
  Slot emptyR, emptyL;
  auto pop = [&](Slot& empty) -> Slot& {
    if (count > 0) return stack[--count];
    empty.value = MakeNoneValue();
    empty.src = nullptr;
    return empty;
  };
  bool ok = true;
  for (const ExprItem& item : program.items) {
    if (item.op == ExprOp::kOperand) {
      Slot& s = stack[count++];  // at most kMaxPostfixItems items, so never full
      s.src = &program.operands[item.operand];
      s.value.ValueKind = kValueToken;
      continue;
    }
    Slot& r = pop(emptyR);
    Slot& l = pop(emptyL);
    Resolve(r, scope);
    if (item.op == ExprOp::kAssign) {
      // L must still be a token naming a variable; R's value is stored as is.
      ok = l.src && l.src->assignable && r.value.ValueKind != kValueNone &&
           WriteReference(*l.src, scope, r.value);
      if (!ok) break;
      Slot& s = stack[count++];  // where L was
      s.src = nullptr;
      s.value.ValueKind = kValueInteger;
      s.value.IntValue = 1;
      s.value.TextValue.assign(1, '1');
      continue;
    }
    Resolve(l, scope);
    ok = ApplyOperator(item.op, l.value, r.value);
    if (!ok) break;
    ++count;  // the result is L, in place
  }
  if (ok && count == 1) {
    Resolve(stack[0], scope);
    if (stack[0].value.ValueKind == kValueNone) Report(script_text::EvaluationFailed());
    return std::move(stack[0].value);
  }
  Report(script_text::EvaluationFailed());
  return MakeNoneValue();
}

}  // namespace kel

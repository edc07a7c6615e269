// An expression after tokenizing and conversion to postfix form: the side
// effects of tokenizing in their order, then the postfix items. Compiling
// performs the side effects as it meets them; a cached program replays them
// in the same order before it runs, so both give the same results.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/value.h"

namespace kel {

// Binary operators of the postfix form; kOperand marks an operand item.
enum class ExprOp : uint8_t {
  kOperand,
  kMul,
  kDiv,
  kMod,  // level 1
  kAdd,
  kSub,  // level 2
  kShl,
  kShr,  // level 3
  kAnd,
  kOr,
  kXor,  // level 4
  kEq,
  kNe,
  kLt,
  kGt,
  kLe,
  kGe,  // level 5
  kLogAnd,
  kLogOr,   // level 6
  kAssign,  // level 7
};

// The operator a postfix item stands for, or kOperand.
ExprOp OperatorOfText(std::string_view item);

// One operand token with what the operand rules make of it, worked out once.
struct ExprOperand {
  enum Form : uint8_t { kEmpty, kConstant, kReference };

  std::string text;  // the token as written
  Form form = kEmpty;
  TReturnValue constant;  // kConstant: a string or integer literal
  // kReference: the name and subscripts as the call parser splits them.
  std::string name;
  int32_t nameHash = 0;
  std::vector<std::string> subscripts;
  // The left side of "=" must be a token that is neither empty, quoted, nor
  // an integer literal.
  bool assignable = false;

  // Where the name was found last (valid while the tables' generations and
  // the scope are the same).
  mutable uint64_t memoGen[3] = {~uint64_t{0}, 0, 0};
  mutable int32_t memoScope = 0;
  mutable int memoTable = 0;
  mutable int memoIndex = -1;
};

// Classifies a token by the operand rules.
void ClassifyOperand(std::string_view token, ExprOperand& out);
// Takes token as a variable reference (name and subscripts), whatever it looks like.
void ParseReferenceOperand(std::string_view token, ExprOperand& out);

struct ExprItem {
  ExprOp op = ExprOp::kOperand;
  uint16_t operand = 0;  // index into operands for kOperand
};

struct ExprEffect {
  enum Kind : uint8_t { kIncrement, kBracketMessage };
  Kind kind = kIncrement;
  std::string text;  // kIncrement: the assignment to evaluate ("x=x+1")
};

struct ExpressionProgram {
  std::vector<ExprEffect> effects;
  // Too many tokens at one level, too many postfix items, or brackets nested
  // too deeply: after the effects the evaluation fails with its message.
  bool refused = false;
  std::vector<ExprItem> items;
  std::vector<ExprOperand> operands;
};

// One operand stack entry: a value, or (src set) a token not looked at yet.
struct ExprSlot {
  TReturnValue value;
  const ExprOperand* src = nullptr;
};

// Capacities of the token and postfix lists (the command record's 33 words)
// and the deepest bracket nesting inside one expression.
inline constexpr int kMaxExprTokens = 33;
inline constexpr int kMaxPostfixItems = 33;
inline constexpr int kMaxBracketNesting = 32;

// Receives each side effect of tokenizing the moment it happens.
class ExprEffectSink {
 public:
  virtual ~ExprEffectSink() = default;
  virtual void Perform(const ExprEffect& effect) = 0;
};

// Tokenizes text, converts it to postfix form and fills program; each side
// effect is recorded and handed to sink at once.
void CompileExpression(std::string_view text, ExprEffectSink& sink, ExpressionProgram& program);

}  // namespace kel

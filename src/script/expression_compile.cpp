// Tokenizing and conversion to postfix form. The conversion builds the postfix
// text "A;B;op;" exactly as the language defines it and splits it at the end,
// so odd inputs (a ";" in a token, operators used as operands) come out as the
// language says.
#include <string>
#include <vector>

#include "script/expression_program.h"
#include "script/text_utils.h"
#include "script/value_text.h"
#include "script/word_buf.h"
#include "text/cp932.h"

namespace kel {

namespace {

bool IsOperatorChar(char c) {
  switch (c) {
    case '!':
    case '%':
    case '&':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Tells whether two adjacent operator characters form one operator. The order counts: "<=" is a
// pair but "=<" is not. "++" and "--" are left out because Tokenize handles them before it asks
// here.
bool IsPair(char a, char b) {
  switch (a) {
    case '=':
    case '!':
    case '<':
    case '>':
      return b == '=' || (a == '<' && b == '<') || (a == '>' && b == '>');
    case '&':
      return b == '&';
    case '|':
      return b == '|';
    default:
      return false;
  }
}

// Precedence of an operator, 1 binding tightest. Convert makes one pass per level, so operators
// that share a level are joined from left to right: "a||b&&c" groups as (a||b)&&c. Level 0 matches
// no pass.
int LevelOf(ExprOp op) {
  switch (op) {
    case ExprOp::kMul:
    case ExprOp::kDiv:
    case ExprOp::kMod:
      return 1;
    case ExprOp::kAdd:
    case ExprOp::kSub:
      return 2;
    case ExprOp::kShl:
    case ExprOp::kShr:
      return 3;
    case ExprOp::kAnd:
    case ExprOp::kOr:
    case ExprOp::kXor:
      return 4;
    case ExprOp::kEq:
    case ExprOp::kNe:
    case ExprOp::kLt:
    case ExprOp::kGt:
    case ExprOp::kLe:
    case ExprOp::kGe:
      return 5;
    case ExprOp::kLogAnd:
    case ExprOp::kLogOr:
      return 6;
    case ExprOp::kAssign:
      return 7;
    default:
      return 0;
  }
}

class Compiler {
 public:
  Compiler(ExprEffectSink& sink, ExpressionProgram& program) : sink_(sink), program_(program) {}

  // Postfix text of one nesting level; false when refused.
  bool Convert(std::string_view text, int nesting, std::string& postfix);

 private:
  bool Tokenize(std::string_view text, std::vector<std::string>& tokens);
  bool ConvertOperand(std::string& token, int nesting);
  // Records the effect before performing it, so that the list holds the effects in the order the
  // sink saw them and a later replay can repeat that order. The sink gets a reference into the
  // vector, which the next push may invalidate.
  void Effect(ExprEffect::Kind kind, std::string text) {
    program_.effects.push_back({kind, std::move(text)});
    sink_.Perform(program_.effects.back());
  }

  ExprEffectSink& sink_;
  ExpressionProgram& program_;
};

// Cuts one nesting level into operands and operators in a single scan. A bracketed or quoted
// stretch stays whole inside its token, for ConvertOperand or ClassifyOperand to open later. False
// means more than kMaxExprTokens tokens; effects met before that point have already been
// performed.
bool Compiler::Tokenize(std::string_view text, std::vector<std::string>& tokens) {
  std::string cur;
  int depth = 0;
  bool quoted = false;
  bool operandExpected = true;
  bool full = false;
  // The 34th token is not stored but sets full, which ends the scan and refuses the expression.
  auto emit = [&](std::string_view t) {
    if (static_cast<int>(tokens.size()) >= kMaxExprTokens) {
      full = true;
      return;
    }
    tokens.emplace_back(t);
  };
  auto close = [&] {
    if (!cur.empty()) {
      emit(cur);
      cur.clear();
    }
  };
  for (size_t i = 0; i < text.size() && !full;) {
    size_t len = text::CharLength(text, i);
    char c = text[i];
    // A two-byte character is copied whole, because its second byte can equal an ASCII character
    // such as "[" or "|" and would otherwise be taken for a bracket or an operator.
    if (len == 2) {
      cur.append(text.substr(i, 2));
      if (depth == 0) operandExpected = false;
      i += 2;
      continue;
    }
    ++i;
    // Quotes and brackets are kept in the token; the opener is seen at the
    // depth before it, the closer at the depth after it.
    if (c == '"') {
      if (!quoted) {
        if (depth == 0) operandExpected = false;
        cur.push_back(c);
        // An open quote counts as one level of depth, so blanks and operators inside a string
        // literal fall into the plain copy below. Brackets inside it are not counted, as their
        // tests require quoted to be false.
        ++depth;
      } else {
        --depth;
        cur.push_back(c);
        if (depth == 0) operandExpected = false;
      }
      quoted = !quoted;
      continue;
    }
    if (!quoted && (c == '(' || c == '[')) {
      if (depth == 0) operandExpected = false;
      cur.push_back(c);
      ++depth;
      continue;
    }
    if (!quoted && (c == ')' || c == ']')) {
      --depth;
      cur.push_back(c);
      if (depth == 0) operandExpected = false;
      continue;
    }
    if (depth != 0) {
      cur.push_back(c);
      continue;
    }
    if (static_cast<unsigned char>(c) <= 32) continue;  // blanks do not separate tokens
    if (!IsOperatorChar(c)) {
      cur.push_back(c);
      operandExpected = false;
      continue;
    }
    const bool last = i >= text.size();
    const char next = last ? '\0' : text[i];
    if (operandExpected && c == '+') continue;  // unary plus
    // The sign becomes two tokens of its own, and operandExpected stays true for what follows.
    // "a=-b" gives a, =, -1, *, b. Since the sign tests come before the "++" and "--" test, a
    // leading "--x" is two negations, not a decrement.
    if (operandExpected && c == '-') {          // unary minus: "-1" times the operand
      close();
      emit("-1");
      emit("*");
      continue;
    }
    // For "x++" the token x stays and the effect text is "x=x+1". Compiling finishes before the
    // postfix items run, so the expression itself already sees the changed value.
    if ((c == '+' && next == '+') || (c == '-' && next == '-')) {
      // x++ / x--: the variable changes now; the token stays.
      close();
      ++i;
      operandExpected = false;
      // When the list is full the token just closed was not stored, and tokens.back() would be
      // some other operand; the test on full keeps that one from being changed.
      if (!full && !tokens.empty()) {
        const std::string& t = tokens.back();
        std::string assign = t;
        assign += '=';
        assign += t;
        assign += c == '+' ? "+1" : "-1";
        Effect(ExprEffect::kIncrement, std::move(assign));
      }
      continue;
    }
    close();
    // Two characters are taken together where they can be, so "a<=b" has three tokens. In "a=-1"
    // the "=" and "-" are no pair, and the "-" is met next as a sign because operandExpected is
    // set below.
    if (!last && IsPair(c, next)) {
      char pair[2] = {c, next};
      emit(std::string_view(pair, 2));
      ++i;
    } else {
      emit(std::string_view(&c, 1));
    }
    operandExpected = true;
  }
  // Closing the last token can itself overflow the list, which is why full is tested again after
  // it. The bracket message is an effect and no refusal: the tokens found are still converted.
  if (!full) close();
  if (full) return false;
  if (depth != 0) Effect(ExprEffect::kBracketMessage, {});
  return true;
}

// Replaces a token that starts with "(" by the postfix text of its contents, recursing through
// Convert. Other tokens, such as a name with subscripts, pass unchanged. So does a left operand
// that was already joined, since its text no longer starts with "(".
bool Compiler::ConvertOperand(std::string& token, int nesting) {
  if (token.empty() || token[0] != '(') return true;
  // The outermost text has nesting 0, so 32 brackets inside one another are accepted and the 33rd
  // is refused. This also bounds the recursion.
  if (nesting + 1 > kMaxBracketNesting) return false;
  std::string inner;
  if (!Convert(InnerText(token), nesting + 1, inner)) return false;
  token = std::move(inner);
  return true;
}

// Joins tokens level by level until the whole expression stands in the first one. For "a+b*c" pass
// 1 turns b into "b;c;*;" and pass 2 turns a into "a;b;c;*;;+;". The empty piece between the two
// semicolons is skipped by SplitPostfix.
bool Compiler::Convert(std::string_view text, int nesting, std::string& postfix) {
  std::vector<std::string> tokens;
  tokens.reserve(8);
  if (!Tokenize(text, tokens)) return false;
  for (int level = 1; level <= 7; ++level) {
    // Starting at 1 and stopping before the last token gives the operator a neighbour on both
    // sides. After a join i stays put, because the next operator has moved into its place; "8-3-2"
    // thus becomes (8-3)-2.
    for (size_t i = 1; i + 1 < tokens.size();) {
      ExprOp op = OperatorOfText(tokens[i]);
      if (op == ExprOp::kOperand || LevelOf(op) != level) {
        ++i;
        continue;
      }
      std::string& a = tokens[i - 1];
      std::string& b = tokens[i + 1];
      // Effects inside brackets happen here, after the whole outer level was tokenized. In
      // "(x++)+y++" y therefore changes before x.
      if (!ConvertOperand(a, nesting) || !ConvertOperand(b, nesting)) return false;
      a += ';';
      a += b;
      a += ';';
      a += tokens[i];
      a += ';';
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i),
                   tokens.begin() + static_cast<std::ptrdiff_t>(i + 2));
    }
  }
  postfix.clear();
  if (tokens.empty()) return true;
  // Tokens left over (an operator without a right operand) are dropped.
  if (!ConvertOperand(tokens[0], nesting)) return false;
  postfix = std::move(tokens[0]);
  return true;
}

// Splits the postfix text at ";" outside double quotes, skipping empty pieces.
bool SplitPostfix(std::string_view text, std::vector<std::string>& items) {
  std::string cur;
  bool quoted = false;
  for (size_t i = 0; i < text.size();) {
    size_t len = text::CharLength(text, i);
    char c = text[i];
    // The quotes stay in the piece, since ClassifyOperand knows a string literal by its leading
    // quote.
    if (len == 1 && c == '"') quoted = !quoted;
    if (len == 1 && c == ';' && !quoted) {
      if (!cur.empty()) {
        // Each nesting level may hold kMaxExprTokens tokens, so their sum can exceed the postfix
        // list although no single level was refused.
        if (static_cast<int>(items.size()) >= kMaxPostfixItems) return false;
        items.push_back(std::move(cur));
        cur.clear();
      }
    } else {
      cur.append(text.substr(i, len));
    }
    i += len;
  }
  if (!cur.empty()) {
    if (static_cast<int>(items.size()) >= kMaxPostfixItems) return false;
    items.push_back(std::move(cur));
  }
  return true;
}

}  // namespace

// Judges by the text alone, both for Convert's tokens and for the split postfix pieces. A quoted
// "+" keeps its quotes and so is three characters long, an operand.
ExprOp OperatorOfText(std::string_view t) {
  if (t.size() == 1) {
    switch (t[0]) {
      case '*':
        return ExprOp::kMul;
      case '/':
        return ExprOp::kDiv;
      case '%':
        return ExprOp::kMod;
      case '+':
        return ExprOp::kAdd;
      case '-':
        return ExprOp::kSub;
      case '&':
        return ExprOp::kAnd;
      case '|':
        return ExprOp::kOr;
      case '^':
        return ExprOp::kXor;
      case '<':
        return ExprOp::kLt;
      case '>':
        return ExprOp::kGt;
      case '=':
        return ExprOp::kAssign;
      default:
        return ExprOp::kOperand;
    }
  }
  if (t.size() == 2) {
    if (t == "<<") return ExprOp::kShl;
    if (t == ">>") return ExprOp::kShr;
    if (t == "==") return ExprOp::kEq;
    if (t == "!=") return ExprOp::kNe;
    if (t == "<=") return ExprOp::kLe;
    if (t == ">=") return ExprOp::kGe;
    if (t == "&&") return ExprOp::kLogAnd;
    if (t == "||") return ExprOp::kLogOr;
  }
  return ExprOp::kOperand;
}

// The order of the tests decides: empty, then quoted, then integer, and whatever is left is a
// reference. Only that last case is assignable.
void ClassifyOperand(std::string_view token, ExprOperand& out) {
  out.text.assign(token);
  out.assignable = false;
  if (token.empty()) {
    out.form = ExprOperand::kEmpty;
    return;
  }
  int32_t value = 0;
  if (token[0] == '"') {
    out.form = ExprOperand::kConstant;
    out.constant = MakeStringValue(InnerText(token));
    return;
  }
  if (IsIntegerLiteral(token, &value)) {
    out.form = ExprOperand::kConstant;
    out.constant.ValueKind = kValueInteger;
    out.constant.IntValue = value;
    out.constant.TextValue.assign(token);  // "007" stays as written
    return;
  }
  ParseReferenceOperand(token, out);
  out.assignable = true;
}

// Leaves out.assignable and out.constant as they were; ClassifyOperand sets assignable itself
// after the call. Word 0 is the name and the rest are subscripts, so a Count of 3 means two
// subscripts.
void ParseReferenceOperand(std::string_view token, ExprOperand& out) {
  out.text.assign(token);
  out.form = ExprOperand::kReference;
  TWordBuf buf;
  ParseCall(buf, token, ",");
  out.name.assign(buf.Word(0));
  out.nameHash = NameHashNoCase(out.name);
  out.subscripts.clear();
  for (int k = 1; k < buf.Count; ++k) out.subscripts.emplace_back(buf.Word(k));
  // A record that overflowed had more subscripts than any reference may use.
  if (buf.Overflow) out.subscripts.resize(kWordCapacity);
}

void CompileExpression(std::string_view text, ExprEffectSink& sink, ExpressionProgram& program) {
  program = ExpressionProgram();
  Compiler compiler(sink, program);
  std::string postfix;
  std::vector<std::string> items;
  if (!compiler.Convert(text, 0, postfix) || !SplitPostfix(postfix, items)) {
    // The effects stay in the refused program because the sink has already performed them, and a
    // replay has to repeat them before failing. The item list stays empty.
    program.refused = true;
    return;
  }
  program.items.reserve(items.size());
  for (const std::string& item : items) {
    ExprItem it;
    it.op = OperatorOfText(item);
    if (it.op == ExprOp::kOperand) {
      // The index is taken before the operand is added, so it names the new entry. At most
      // kMaxPostfixItems items get here, which fits in 16 bits.
      it.operand = static_cast<uint16_t>(program.operands.size());
      program.operands.emplace_back();
      ClassifyOperand(item, program.operands.back());
    }
    program.items.push_back(it);
  }
}

}  // namespace kel

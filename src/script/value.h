// Script values: the record every value travels in between the evaluator, the
// variable tables and the commands, and the evaluator's operand stack.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kel {

// Kinds of a TReturnValue (ValueKind byte) and element kinds of a variable.
inline constexpr uint8_t kValueInteger = 0;
inline constexpr uint8_t kValueString = 1;
inline constexpr uint8_t kValueObject = 2;  // the text is an object's name
inline constexpr uint8_t kValueToken = 3;   // evaluator only: not looked at yet
inline constexpr uint8_t kValueNone = 4;    // error or nothing: 0 and empty text

// One script value. Both payloads are always present; which one a consumer
// reads depends on the consumer. An integer normally carries its decimal form
// as text, a string its integer reading (IntOfText) as number.
struct TReturnValue {
  uint8_t ValueKind = kValueNone;
  int32_t IntValue = 0;
  std::string TextValue;

  bool IsNone() const { return ValueKind == kValueNone; }
};

// The longest text a script value or a command line may hold. An operation
// whose result would be longer fails with a script error (TextTooLongMessage)
// instead of taking the machine's memory.
inline constexpr size_t kMaxTextBytes = size_t{16} << 20;
// "文字列が長すぎます：" and the length the result would have had.
std::string TextTooLongMessage(uint64_t bytes);

// Decimal form of a 32-bit integer.
std::string DecimalText(int32_t value);
void AppendDecimal(std::string& out, int32_t value);

// An integer value with its decimal text.
TReturnValue MakeIntValue(int32_t value);
// A string value; its number is the integer reading of the text (0 when the
// text is not a number).
TReturnValue MakeStringValue(std::string text);
// An object-name value (number 0).
TReturnValue MakeObjectValue(std::string name);
// Kind 4: 0 and empty text.
inline TReturnValue MakeNoneValue() { return {}; }

// The evaluator's operand stack: 64 entries and a count. Push on a full stack
// is ignored; Pop of an empty stack gives kind 4.
class TValueStack {
 public:
  static constexpr int kCapacity = 64;

  TValueStack();
  // False (and the value dropped) when 64 entries are held.
  bool Push(TReturnValue value);
  TReturnValue Pop();
  int Count() const { return count_; }
  void Clear() { count_ = 0; }

 private:
  TReturnValue entries_[kCapacity];
  int count_ = 0;
};

}  // namespace kel

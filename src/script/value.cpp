/*
 * Builds script values so that number and text agree from the start, and keeps the operand stack
 * they pass through. Values are moved in and out, so long texts need not be copied.
 */
#include "script/value.h"

#include <charconv>
#include <utility>

#include "script/script_messages.h"
#include "script/value_text.h"
#include "text/cp932.h"

namespace kel {

void AppendDecimal(std::string& out, int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof(buf), value);
  out.append(buf, res.ptr);
}

std::string TextTooLongMessage(uint64_t bytes) {
  return script_text::TextTooLong() + std::to_string(bytes);
}

std::string DecimalText(int32_t value) {
  std::string s;
  AppendDecimal(s, value);
  return s;
}

TReturnValue MakeIntValue(int32_t value) {
  TReturnValue v;
  v.ValueKind = kValueInteger;
  v.IntValue = value;
  AppendDecimal(v.TextValue, value);
  return v;
}

TReturnValue MakeStringValue(std::string text) {
  TReturnValue v;
  v.ValueKind = kValueString;
  // Must come before the move, after which text no longer holds its content reliably.
  v.IntValue = IntOfText(text, 0);
  v.TextValue = std::move(text);
  return v;
}

TReturnValue MakeObjectValue(std::string name) {
  TReturnValue v;
  v.ValueKind = kValueObject;
  v.TextValue = std::move(name);
  return v;
}

TValueStack::TValueStack() {
  for (auto& e : entries_) e.ValueKind = kValueToken;
}

bool TValueStack::Push(TReturnValue value) {
  if (count_ >= kCapacity) return false;
  entries_[count_++] = std::move(value);
  return true;
}

TReturnValue TValueStack::Pop() {
  if (count_ == 0) return MakeNoneValue();
  // Only the count marks an entry as free; the slot is overwritten by a later Push.
  return std::move(entries_[--count_]);
}

}  // namespace kel

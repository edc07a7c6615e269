// The one rule for reading a text as a script integer, and the integer literal
// test the evaluator uses to classify tokens.
#pragma once
#include <cstdint>
#include <string_view>

namespace kel {

// Leading spaces skipped, an optional "+" or "-", then decimal digits or
// hexadecimal digits introduced by "$", "0x", "0X", "x" or "X"; nothing may
// follow. Decimal values must lie in -2147483648..2147483647, hexadecimal ones
// in 0..FFFFFFFF (taken as the 32-bit pattern, then the sign applied with
// wrap-around). Anything else gives fallback.
int32_t IntOfText(std::string_view text, int32_t fallback);

// The same form, except that a bare "x" or "X" does not introduce hexadecimal
// digits and the value may take up to 64 bits. True when text is such a
// literal; value is its 32-bit value, 0 when it does not fit in 32 bits.
bool IsIntegerLiteral(std::string_view text, int32_t* value = nullptr);

}  // namespace kel

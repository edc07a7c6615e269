// The buffer scrambler, the short-text scrambler and the block checksum. Pure
// functions; none keeps state between calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kel {

// Transforms the whole 8-byte blocks of buffer in place (the last length % 8
// bytes, and any buffer shorter than 8 bytes, stay as they are). decode false
// scrambles, true restores; seed is chosen by the format.
void ScrambleBlock(uint8_t* buffer, size_t length, bool decode, uint32_t seed);

// Every byte of text transformed with a key that depends on the text's length;
// applying it twice gives the input back.
std::string ScrambleText(std::string_view text);

// Checksum over the whole 8-byte blocks of buffer (four 16-bit lanes); the
// last length % 8 bytes are not covered, and fewer than 8 bytes give 0.
uint32_t BlockChecksum(const uint8_t* buffer, size_t length);

}  // namespace kel

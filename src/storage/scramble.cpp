/*
 * Scrambles and restores buffers with a chained keystream, masks short texts with a positional XOR
 * key, and sums buffers into a 32-bit checksum. Both keys depend on the length, so restoring needs
 * the same length as scrambling, and for buffers the same seed. Words go through memcpy, so
 * buffers need no alignment.
 */
#include "storage/scramble.h"

#include <cstring>

#include "storage/codec_constants.h"

namespace kel {

namespace {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);  // little-endian targets only
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

void ScrambleBlock(uint8_t* buffer, size_t length, bool decode, uint32_t seed) {
  if (length < 8) return;
  // The full length enters the key, untouched tail bytes included: 16 and 17 bytes both make two
  // blocks but get different keys.
  const uint32_t k = (static_cast<uint32_t>(length) + seed) ^ codec::kScrambleM;
  uint32_t chain0 = k, chain1 = k;
  uint32_t state0 = codec::kScrambleS, state1 = codec::kScrambleS;
  const size_t blocks = length / 8;
  uint8_t* p = buffer;
  if (decode) {
    for (size_t i = 0; i < blocks; ++i, p += 8) {
      state0 = (state0 + codec::kScrambleA) ^ chain0;
      state1 = (state1 + codec::kScrambleA) ^ chain1;
      // The chain holds the plain word in both branches, so both directions step through equal
      // states; blocks must therefore be handled front to back.
      chain0 = Load32(p) ^ state0;
      chain1 = Load32(p + 4) ^ state1;
      Store32(p, chain0);
      Store32(p + 4, chain1);
    }
  } else {
    for (size_t i = 0; i < blocks; ++i, p += 8) {
      state0 = (state0 + codec::kScrambleA) ^ chain0;
      state1 = (state1 + codec::kScrambleA) ^ chain1;
      chain0 = Load32(p);
      chain1 = Load32(p + 4);
      Store32(p, chain0 ^ state0);
      Store32(p + 4, chain1 ^ state1);
    }
  }
}

std::string ScrambleText(std::string_view text) {
  std::string out(text);
  const uint32_t base = (static_cast<uint32_t>(text.size()) + codec::kTextScrambleC) & 0xFF;
  for (size_t i = 0; i < out.size(); ++i) {
    uint32_t p = static_cast<uint32_t>(i + 1);
    // With base 0x10 the first two keys are (1 ^ 0x10) + 1 = 0x12 and (2 ^ 0x10) + 2 = 0x14.
    uint8_t key = static_cast<uint8_t>(((p ^ base) + p) & 0xFF);
    out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) ^ key);
  }
  return out;
}

uint32_t BlockChecksum(const uint8_t* buffer, size_t length) {
  // Eight 16-bit lanes: lanes 0-3 take the even blocks, lanes 4-7 the odd
  // ones, so each step covers 16 bytes; both halves are added at the end.
  typedef uint16_t V8 __attribute__((vector_size(16)));
  const size_t blocks = length / 8;
  const size_t pairs = blocks / 2;
  V8 sumA = {0, 0, 0, 0, 0, 0, 0, 0};
  V8 sumB = sumA;
  // Block n, counted from 0, is XORed with 0x0307 * (n + 1) in each lane before it is added modulo
  // 65536, which makes block order matter.
  V8 step = {0x0307, 0x0307, 0x0307, 0x0307, 0x060E, 0x060E, 0x060E, 0x060E};
  const V8 inc2 = {0x060E, 0x060E, 0x060E, 0x060E, 0x060E, 0x060E, 0x060E, 0x060E};
  const V8 inc4 = inc2 + inc2;
  V8 stepB = step + inc2;
  const uint8_t* p = buffer;
  size_t i = 0;
  for (; i + 2 <= pairs; i += 2, p += 32) {
    V8 v0, v1;
    std::memcpy(&v0, p, 16);
    std::memcpy(&v1, p + 16, 16);
    sumA += v0 ^ step;
    sumB += v1 ^ stepB;
    step += inc4;
    stepB += inc4;
  }
  // With 7 blocks the loop takes 4, this takes 2, and the last is added below with step 0x0307 * 7
  // = 0x1531.
  if (i < pairs) {
    V8 v0;
    std::memcpy(&v0, p, 16);
    sumA += v0 ^ step;
    step += inc2;
    p += 16;
  }
  sumA += sumB;
  uint16_t lane[4];
  for (int j = 0; j < 4; ++j) lane[j] = static_cast<uint16_t>(sumA[j] + sumA[j + 4]);
  if (blocks % 2) {
    // step[0] is the step of the next even block.
    for (int j = 0; j < 4; ++j) {
      uint16_t v;
      std::memcpy(&v, p + 2 * j, 2);
      lane[j] = static_cast<uint16_t>(lane[j] + (v ^ step[0]));
    }
  }
  uint32_t low = static_cast<uint32_t>(lane[0]) | (static_cast<uint32_t>(lane[1]) << 16);
  uint32_t high = static_cast<uint32_t>(lane[2]) | (static_cast<uint32_t>(lane[3]) << 16);
  return low ^ high;
}

}  // namespace kel

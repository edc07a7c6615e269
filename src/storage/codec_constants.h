// Fixed constants of the stored formats. Every pack, hash index, save slot and
// system data file ever written depends on these values: they never change.
// Data written with other values cannot be read back.
#pragma once
#include <cstdint>

namespace kel::codec {

// Buffer scrambler (ScrambleBlock): k = (n + seed) ^ kScrambleM, the two
// state lanes start at kScrambleS and step by kScrambleA.
inline constexpr uint32_t kScrambleM = 0x6B2F4E93u;
inline constexpr uint32_t kScrambleS = 0x3C59A1D7u;
inline constexpr uint32_t kScrambleA = 0x9E3779B9u;

// Text scrambler (ScrambleText) base constant.
inline constexpr uint8_t kTextScrambleC = 0x5Bu;

// ScrambleBlock seeds of the formats that do not take a key of their own.
inline constexpr uint32_t kHashIndexSeed = 0x48A5C3E1u;  // .hash files and hash-table images
inline constexpr uint32_t kPackMemberSeed = 0x2D7B9F46u;  // scrambled pack members

// The built-in default of the game setting "CodeKey" (24 bits), the seed of
// save slot and system data scrambling when Game.dat names none. It is only a
// default: authors set their own "CodeKey" in Game.dat.
inline constexpr uint32_t kDefaultCodeKey = 0x4B454Cu;

// Stream magics.
inline constexpr uint32_t kPackedMagic = 0xFF435031u;  // bytes 31 50 43 FF
inline constexpr uint32_t kSealMagic = 0xFD324D4Eu;    // bytes 4E 4D 32 FD

// The largest unpacked length BlockUnpack accepts (64 MiB).
inline constexpr uint32_t kMaxUnpackedLength = 0x4000000u;

}  // namespace kel::codec

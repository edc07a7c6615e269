// Animation files (".b"): the current "abmp10" format and the older "ABMP7",
// read from bytes into one plain model, and the "abmp10" writer.
//
// Every count, size, offset and Str16 length is checked against the bytes
// present; a damaged file is a failure with a short reason, never a read
// outside the bytes. The model keeps everything the file holds (up to 255
// motions, layers per motion and keys per layer, as the counts allow): the
// player takes the first 64 layers and 32 keys, the author tools all of it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kel::anim {

// The 57-byte key record, field by field (offsets in the record).
struct AnimKey {
  int32_t time = 0;                   // 0: milliseconds on the layer's clock
  uint8_t draw = 0;                   // 4: 0 none, 1 fill, 2 draw, 3 stretch, 4 blend, 5 hit area
  uint8_t blend = 0;                  // 5: 0 alpha, 1 screen ... 5 darken
  uint8_t image = 0;                  // 6: image index
  uint8_t byte7 = 0;                  // 7: carried
  std::array<int16_t, 4> src{};       // 8: source left, top, right, bottom
  std::array<int16_t, 4> src2{};      // 16: carried, interpolated with the source curve
  std::array<int16_t, 4> dst{};       // 24: destination left, top, right, bottom
  int16_t depth = 0;                  // 32
  int16_t depth2 = 0;                 // 34: carried, interpolated with the destination curve
  uint32_t add = 0;                   // 36: add colour (RGB)
  uint32_t multiply = 0xFFFFFF;       // 40: multiply colour (RGB)
  uint8_t opacity = 255;              // 44
  uint8_t src_curve = 0;              // 45
  std::array<uint8_t, 2> bytes46{};   // 46: not read
  uint8_t dst_curve = 0;              // 48: destination rectangle and depth
  std::array<uint8_t, 2> bytes49{};   // 49: not read
  uint8_t colour_curve = 0;           // 51: 1 linear, else held
  uint8_t control = 0;                // 52
  uint8_t param = 0;                  // 53
  std::array<uint8_t, 3> bytes54{};   // 54: carried

  bool operator==(const AnimKey&) const = default;
};

inline constexpr size_t kKeyBytes = 57;

// A cleared key: all zero but multiply 0xFFFFFF and opacity 255, at time.
inline AnimKey ClearedKey(int32_t time) {
  AnimKey k;
  k.time = time;
  return k;
}

void EncodeKey(const AnimKey& key, uint8_t* out);  // kKeyBytes bytes
AnimKey DecodeKey(const uint8_t* in);

// Draw types, blends and controls of a key.
enum DrawType : uint8_t { kDrawNone = 0, kDrawFill, kDrawImage, kDrawStretch, kDrawBlend, kDrawHit };
enum Control : uint8_t {
  kCtlNone = 0,
  kCtlJump = 1,        // clock := time[param] + offset
  kCtlStart = 2,       // where SetMotion starts the layer
  kCtlWaitRandom = 3,  // wait random(param * 1000) ms
  kCtlLip = 4,         // jump while the voice level exceeds 32
  kCtlMotion = 5,      // switch to motion param
  kCtlWait = 6,        // wait param * 1000 ms
  kCtlEnd = 7,         // every layer ends
  kCtlSound = 8,       // play sound param
  kCtlWaitRandom10 = 9,
  kCtlWait10 = 10,
};

struct AnimLayer {
  std::string name;
  std::vector<AnimKey> keys;
  bool operator==(const AnimLayer&) const = default;
};

struct AnimMotion {
  std::string name;
  std::vector<AnimLayer> layers;
  bool operator==(const AnimMotion&) const = default;
};

// An image or sound entry. Images: kind 0 BMP, 1 JPEG, 2 or 3 PNG; sounds:
// 0 WAV, 1 Ogg. bytes point into the bytes the file was read from (or, for
// writing, anywhere the caller keeps them alive).
struct AnimEntry {
  std::string name;
  uint8_t kind = 0;
  std::span<const uint8_t> bytes;
};

enum class AnimFormat { kAbmp10, kAbmp7 };

struct AnimFile {
  AnimFormat format = AnimFormat::kAbmp10;
  std::string name;  // the data block's name (CP932)
  uint32_t width = 0, height = 0;
  std::vector<AnimMotion> motions;
  std::vector<AnimEntry> images;
  std::vector<AnimEntry> sounds;
};

struct AnimReadResult {
  AnimFile file;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// The limits of the formats' counts (one byte each in "abmp10").
inline constexpr size_t kMaxCount = 255;

// Reads one format; the result's entries point into bytes.
AnimReadResult ReadAbmp10(std::span<const uint8_t> bytes);
AnimReadResult ReadAbmp7(std::span<const uint8_t> bytes);
// "abmp10" first, then "ABMP7", each from the start of the bytes; the error
// is the one of the format whose signature matched (or says neither did).
AnimReadResult ReadAnimationFile(std::span<const uint8_t> bytes);

struct AnimWriteResult {
  std::vector<uint8_t> bytes;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// An "abmp10" file (the data block packed by the block packer): refused when
// a count exceeds 255, a name 65535 bytes or an entry 4 GiB.
AnimWriteResult WriteAbmp10(const AnimFile& file);

// Image kinds as cache extensions: ".bmp", ".jpg", ".png", or empty for a
// kind no decoder takes; sounds ".wav" and ".ogg".
const char* ImageKindExtension(uint8_t kind);
const char* SoundKindExtension(uint8_t kind);

}  // namespace kel::anim

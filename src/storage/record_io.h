// One serializer for saved records, both directions. A record is written by a
// RecordWriter and read by a RecordReader through one Sync function that names
// its fields once, in stored order, so saving and loading cannot drift apart.
//
// How to add a record
//  1. Hold the stored fields in a struct (or the class's own members), with
//     the types they have on disk (int32_t, uint8_t, float, std::string ...).
//  2. Write one Sync for it, a template over the direction; R is the record
//     itself when loading and const when saving:
//         template <typename Io, RecordOf<ChannelRecord> R>
//         void Sync(Io& io, R& r) {
//           io.ShortString(r.name, 127);  // one length byte + 127 bytes
//           io.Field(r.volume);           // fixed size, little-endian
//           io.Str16(r.text);             // 16-bit length + bytes
//         }
//     Save:  RecordWriter out(stream); Sync(out, record);
//     Load:  RecordReader in(stream); Sync(in, record); if (!in.Ok()) refuse.
//     A record of the engine's own design (not a fixed legacy layout) starts
//     with `const uint16_t v = io.Version(kCurrent);` and reads fields added
//     later only `if (v >= 2)`; a reader refuses versions above its own.
//  3. Variable parts: `io.Count(n, minBytesPerItem, max)` before the items,
//     so a load never allocates more than the bytes left could hold; then
//     `if constexpr (Io::kLoading) items.resize(n);` and one Sync per item.
//  4. A loaded record is outside input: clamp or refuse what indexes tables or
//     sizes buffers before using it (after Sync, in the owner's Load).
//  5. Pin the bytes in a test: a small fixture state and its expected bytes
//     (tests/fixtures/hex_bytes.h), so a change of layout cannot pass unseen.
//
// Reading never goes past the stream's end. The first failure (short data, a
// count the bytes cannot hold, a refused version or text) stops the reader:
// every later call does nothing, Ok() answers false and Error() says why.
// Fields that were not read keep the values they had.
#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "storage/memory_stream.h"

namespace kel {

// A Sync's record parameter: T itself (loading) or const T (saving).
template <typename R, typename T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// The most bytes a short string holds (its length is one byte).
inline constexpr size_t kShortStringMaxCapacity = 255;

// What a reader does with a short string whose stored length is above its
// capacity: hold it to the capacity (the bytes after it are unspecified in
// older saves), or refuse the record.
enum class Overlong { kClamp, kRefuse };

// text cut to at most capacity bytes on a character boundary: what a short
// string of that capacity stores.
std::string_view ShortStringText(std::string_view text, size_t capacity);

class RecordWriter {
 public:
  static constexpr bool kLoading = false;

  explicit RecordWriter(MemoryStream& out) : out_(out) {}

  bool Ok() const { return true; }
  // The stream, for a nested record that has its own serializer.
  MemoryStream& Stream() { return out_; }

  template <typename T>
  void Field(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    out_.WriteLE(value);
  }
  void Bytes(const void* data, size_t n) { out_.Write(data, n); }
  // Fixed-size values back to back (the reader is told how many).
  template <typename T>
  void Values(const std::vector<T>& values) {
    static_assert(std::is_trivially_copyable_v<T>);
    out_.Write(values.data(), values.size() * sizeof(T));
  }
  // One length byte and capacity bytes (at most 255): the text cut to the
  // capacity on a character boundary, the unused rest zeros.
  void ShortString(std::string_view text, size_t capacity, Overlong = Overlong::kClamp);
  // A 16-bit length and the bytes; a text above 65535 bytes is cut there on a
  // character boundary.
  void Str16(std::string_view text);
  // The number of items that follow, stored as N.
  template <std::integral N>
  void Count(const N& n, size_t minStoredBytesEach, int64_t max) {
    (void)minStoredBytesEach, (void)max;
    out_.WriteLE(n);
  }
  // Writes current (a uint16) and answers it.
  uint16_t Version(uint16_t current) {
    out_.WriteLE(current);
    return current;
  }

 private:
  MemoryStream& out_;
};

class RecordReader {
 public:
  static constexpr bool kLoading = true;

  explicit RecordReader(MemoryStream& in) : in_(in) {}

  bool Ok() const { return error_ == nullptr; }
  // Why the reader stopped; null while it is fine.
  const char* Error() const { return error_; }
  // Stops the reader (a Sync or an owner refusing a value); the first reason
  // is kept.
  void Fail(const char* why = "damaged record") {
    if (!error_) error_ = why;
  }
  size_t Remaining() const { return Ok() ? in_.Remaining() : 0; }
  // The stream, for a nested record that has its own serializer.
  MemoryStream& Stream() { return in_; }

  template <typename T>
  void Field(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (Ok() && !in_.ReadLE(value)) Fail(kCutShort);
  }
  void Bytes(void* data, size_t n) {
    if (Ok() && !in_.ReadExact(data, n)) Fail(kCutShort);
  }
  // count values into values (resized only when the bytes are there).
  template <typename T>
  void Values(std::vector<T>& values, size_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!Ok()) return;
    if (count > in_.Remaining() / sizeof(T)) return Fail(kCutShort);
    values.resize(count);
    in_.Read(values.data(), count * sizeof(T));
  }
  void ShortString(std::string& text, size_t capacity, Overlong overlong = Overlong::kClamp);
  void Str16(std::string& text);
  // Reads a count and refuses (n = 0) one below 0, above max, or above what
  // the bytes left could hold at minStoredBytesEach bytes per item.
  template <std::integral N>
  void Count(N& n, size_t minStoredBytesEach, int64_t max) {
    N stored{};
    Field(stored);
    if (!Ok()) return;
    const size_t least = minStoredBytesEach ? minStoredBytesEach : 1;
    if (std::cmp_less(stored, 0) || std::cmp_greater(stored, max) ||
        std::cmp_greater(stored, in_.Remaining() / least)) {
      n = 0;
      return Fail("count out of range");
    }
    n = stored;
  }
  // Reads a version; refuses 0 and versions above current (a save of a newer
  // engine). Answers the version read, 0 once failed.
  uint16_t Version(uint16_t current);

 private:
  static constexpr const char* kCutShort = "cut short";
  MemoryStream& in_;
  const char* error_ = nullptr;
};

}  // namespace kel

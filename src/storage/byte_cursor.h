// Reads little-endian fields from bytes in place, never past their end: every
// read answers false (and moves nothing) when too few bytes remain.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

namespace kel {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Position() const { return pos_; }
  size_t Remaining() const { return bytes_.size() - pos_; }

  template <typename T>
  bool Le(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (sizeof(T) > Remaining()) return false;
    std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  // The next n bytes, in place.
  bool Take(size_t n, std::span<const uint8_t>& out) {
    if (n > Remaining()) return false;
    out = bytes_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  bool Skip(size_t n) {
    if (n > Remaining()) return false;
    pos_ += n;
    return true;
  }
  // A Str16 string: a 16-bit byte count and the bytes.
  bool Str16(std::string& text) {
    uint16_t n = 0;
    const size_t start = pos_;
    std::span<const uint8_t> b;
    if (!Le(n) || !Take(n, b)) {
      pos_ = start;
      return false;
    }
    text.assign(reinterpret_cast<const char*>(b.data()), b.size());
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace kel

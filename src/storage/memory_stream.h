// A growable in-memory byte buffer with a read/write position. Every game file
// reaches its user as one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/false_warnings.h"

namespace kel {

class MemoryStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
  explicit MemoryStream(std::string_view bytes)
      : data_(reinterpret_cast<const uint8_t*>(bytes.data()),
              reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()) {}

  size_t Size() const { return data_.size(); }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  // Moves the position; a position past the end is allowed (reads return 0,
  // a write fills the gap with zeros).
  void Seek(size_t pos) { pos_ = pos; }
  void Clear() {
    data_.clear();
    pos_ = 0;
  }
  void Resize(size_t n) {
    data_.resize(n);
    if (pos_ > n) pos_ = n;
  }

  const uint8_t* Data() const { return data_.data(); }
  uint8_t* Data() { return data_.data(); }
  std::span<const uint8_t> Bytes() const { return data_; }
  std::string_view View() const {
    return {reinterpret_cast<const char*>(data_.data()), data_.size()};
  }
  std::vector<uint8_t>& Buffer() { return data_; }
  const std::vector<uint8_t>& Buffer() const { return data_; }

  // Reads up to n bytes at the position; returns how many were read.
  size_t Read(void* dst, size_t n) {
    size_t k = n < Remaining() ? n : Remaining();
    if (k) std::memcpy(dst, data_.data() + pos_, k);
    pos_ += k;
    return k;
  }
  // Reads exactly n bytes or nothing (the position stays); false when short.
  bool ReadExact(void* dst, size_t n) {
    if (n > Remaining()) return false;
    Read(dst, n);
    return true;
  }
  void Write(const void* src, size_t n) {
    if (n == 0) return;
    // GCC 12 loses track of the vector's size when this is inlined into a
    // run of fixed-size writes.
    KEL_GCC12_FALSE_WARNING_BEGIN("-Wstringop-overflow")
    if (pos_ + n > data_.size()) data_.resize(pos_ + n);
    std::memcpy(data_.data() + pos_, src, n);
    KEL_GCC12_FALSE_WARNING_END
    pos_ += n;
  }
  void Write(std::string_view s) { Write(s.data(), s.size()); }

  // Little-endian fixed-size values. The Read forms return false (and leave
  // value untouched and the position unchanged) when too few bytes remain.
  template <typename T>
  bool ReadLE(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return ReadExact(&value, sizeof(T));  // x86-64 and every target we build for is little-endian
  }
  template <typename T>
  void WriteLE(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Write(&value, sizeof(T));
  }

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

}  // namespace kel

// The fixed save records of the sound channels, and one serializer per record
// that reads or writes the same fields in the same order.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "storage/memory_stream.h"

namespace kel {

// Effect channel record, 142 bytes.
struct EffectRecord {
  static constexpr size_t kSize = 142;
  std::string name;  // resolved file name, at most 127 bytes
  int32_t volume = 255;
  uint8_t state = 0;      // 0 none, 1 stopped, 2 playing once, 3 looping
  int32_t group = 0;      // 0–255
  int32_t reserved = 0;   // written as 0
  uint8_t transient = 0;  // 1: the sound came from an animation file
};

// Stream channel record, 1189 bytes.
struct StreamRecord {
  static constexpr size_t kSize = 1189;
  static constexpr int kBands = 256;
  StreamRecord() { bands.fill(1.0f); }
  std::string name;
  int32_t volume = 255;
  int32_t fadeMs = 0;
  int32_t threshold = 0;
  int32_t seekMs = 0;
  uint8_t state = 0;
  std::array<float, kBands> bands;
  int32_t group = 0;
  int32_t extra = 0;
  float position = 0;               // seconds
  std::array<uint8_t, 8> unused{};  // written as held
};

// Little-endian field codec over one record's bytes.
class RecordIo {
 public:
  // Writing: fields are appended to out.
  explicit RecordIo(std::vector<uint8_t>& out) : out_(&out) {}
  // Reading: fields are taken from in in order.
  explicit RecordIo(std::span<const uint8_t> in) : in_(in) {}

  bool Reading() const { return out_ == nullptr; }
  // False once a length byte was out of range.
  bool Ok() const { return ok_; }

  template <typename T>
  void Field(T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    Raw(&v, sizeof(T));
  }
  // One length byte and `capacity` bytes; a longer text is cut at a
  // character boundary. A length above capacity when reading fails the record.
  void Name(std::string& s, size_t capacity);
  void Raw(void* p, size_t n);

 private:
  std::vector<uint8_t>* out_ = nullptr;
  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  bool ok_ = true;
};

void Serialize(RecordIo& io, EffectRecord& r);
void Serialize(RecordIo& io, StreamRecord& r);

// Reads count records of kind R (R::kSize bytes each) from in in turn and
// hands each readable one to restore(index, record). False when the stream
// ends early (the records left are not read) or a record has a field out of
// its range (that record is skipped).
template <typename R, typename Restore>
bool ReadRecords(MemoryStream& in, int count, Restore&& restore) {
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    uint8_t raw[R::kSize];
    if (!in.ReadExact(raw, sizeof raw)) return false;
    RecordIo io(std::span<const uint8_t>(raw, sizeof raw));
    R r;
    Serialize(io, r);
    if (!io.Ok()) {
      ok = false;
      continue;
    }
    restore(i, r);
  }
  return ok;
}

template <typename R>
void WriteRecord(MemoryStream& out, R& r) {
  std::vector<uint8_t> bytes;
  RecordIo io(bytes);
  Serialize(io, r);
  out.Write(bytes.data(), bytes.size());
}

// Cuts a name to the 127 bytes a record holds, at a character boundary.
std::string RecordName(std::string_view name);

}  // namespace kel

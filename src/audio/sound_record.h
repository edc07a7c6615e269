// The fixed save records of the sound channels, and one Sync per record that
// reads or writes the same fields in the same order.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/record_io.h"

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

// The records' serializers (storage/record_io.h). A stored name longer than
// its field refuses the record.
template <typename Io, RecordOf<EffectRecord> R>
void Sync(Io& io, R& r) {
  io.ShortString(r.name, 127, Overlong::kRefuse);
  io.Field(r.volume);
  io.Field(r.state);
  io.Field(r.group);
  io.Field(r.reserved);
  io.Field(r.transient);
}

template <typename Io, RecordOf<StreamRecord> R>
void Sync(Io& io, R& r) {
  io.ShortString(r.name, 127, Overlong::kRefuse);
  io.Field(r.volume);
  io.Field(r.fadeMs);
  io.Field(r.threshold);
  io.Field(r.seekMs);
  io.Field(r.state);
  for (auto& b : r.bands) io.Field(b);
  io.Field(r.group);
  io.Field(r.extra);
  io.Field(r.position);
  io.Bytes(r.unused.data(), r.unused.size());
}

// Reads count records of kind R (R::kSize bytes each) from in in turn and
// hands each readable one to restore(index, record). False when the stream
// ends early (the records left are not read) or a record has a field out of
// its range (that record is skipped; the next one is read).
template <typename R, typename Restore>
bool ReadRecords(MemoryStream& in, int count, Restore&& restore) {
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    const size_t start = in.Position();
    if (in.Remaining() < R::kSize) return false;
    RecordReader io(in);
    R r;
    Sync(io, r);
    in.Seek(start + R::kSize);
    if (!io.Ok()) {
      ok = false;
      continue;
    }
    restore(i, r);
  }
  return ok;
}

template <typename R>
void WriteRecord(MemoryStream& out, const R& r) {
  RecordWriter io(out);
  Sync(io, r);
}

// Cuts a name to the 127 bytes a record holds, at a character boundary.
std::string RecordName(std::string_view name);

}  // namespace kel

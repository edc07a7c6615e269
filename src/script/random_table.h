// The one random source of the engine: a table of 1024 signed 32-bit values
// and a cursor, filled when the engine is made by a fixed generator (the same
// table on every run) and replaceable by "system\etc\RandomTable.dat". The
// math object, animation waits and curves and the camera shake all draw from
// the one cursor of their engine (ScriptContext::random). Main thread only.
#pragma once
#include <array>
#include <cstdint>

#include "storage/memory_stream.h"

namespace kel {

class RandomTable {
 public:
  static constexpr int kSize = 1024;

  // The generated table, cursor 0.
  RandomTable();

  // Refills from the generator: s starts at 0; per entry
  // s := s * 134775813 + 1 (mod 2^32), entry := high 32 bits of s * 2147483647.
  void Generate();
  // The first 4096 bytes from the stream's position (1024 little-endian
  // values) replace the table; a shorter input replaces the whole values it
  // holds and keeps the rest. Cursor 0.
  void Replace(MemoryStream& stream);

  // Advances the cursor ((cursor + 1) mod 1024) and answers the value there.
  int32_t Next();
  int32_t At(int index) const { return values_[static_cast<size_t>(index & (kSize - 1))]; }
  int Cursor() const { return cursor_; }
  void SetCursor(int cursor) { cursor_ = cursor & (kSize - 1); }

 private:
  std::array<int32_t, kSize> values_{};
  int cursor_ = 0;
};

}  // namespace kel

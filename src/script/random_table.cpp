/*
 * Fills a fixed-size table and hands out its values in a circle.
 */
#include "script/random_table.h"

namespace kel {

RandomTable::RandomTable() { Generate(); }

void RandomTable::Generate() {
  uint32_t s = 0;
  for (auto& v : values_) {
    s = s * 134775813u + 1u;
    v = static_cast<int32_t>(static_cast<uint32_t>((uint64_t{s} * 2147483647u) >> 32));
  }
  cursor_ = 0;
}

void RandomTable::Replace(MemoryStream& stream) {
  for (int32_t& v : values_)
    if (!stream.ReadLE(v)) break;
  cursor_ = 0;
}

int32_t RandomTable::Next() {
  // Moves before reading, so from cursor 0 the first draw is entry 1; entry 0 follows entry 1023.
  cursor_ = (cursor_ + 1) & (kSize - 1);
  return values_[static_cast<size_t>(cursor_)];
}

}  // namespace kel

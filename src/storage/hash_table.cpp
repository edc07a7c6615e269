/*
 * Keeps records in one byte area and finds them through buckets of lower-cased names and offsets.
 * Adding and getting both go through the same lookup, which asks a small ring of recent names
 * before the bucket list. Saving writes the bucket lists and the byte area, packs and then
 * scrambles them behind a header; loading undoes those steps in reverse order. Record sizes are
 * not stored, so callers must use one fixed size per table.
 */
#include "storage/hash_table.h"

#include <cstring>

#include "platform/file_system.h"
#include "storage/block_pack.h"
#include "storage/codec_constants.h"
#include "storage/magic_field.h"
#include "storage/scramble.h"
#include "storage/storage_error.h"
#include "storage/storage_messages.h"
#include "storage/str16.h"
#include "text/cp932.h"

namespace kel {

namespace {

constexpr char kMagic[] = "HashVer1.2";
constexpr size_t kHeaderSize = 32;

// Expects a lower-cased name. "ab" gives 97*1 + 98*2 = 293, which is bucket 293 of 512 or 37 of
// 256. The 256th byte has weight 0. Images hold entries by bucket without their hashes, so
// changing this sum would make the names in existing images impossible to find.
uint32_t WeightedSum(std::string_view lower) {
  uint32_t h = 0;
  for (size_t i = 0; i < lower.size(); ++i)
    h += static_cast<uint8_t>(lower[i]) * static_cast<uint32_t>((i + 1) & 0xFF);
  return h;
}

}  // namespace

// At least one bucket is made, so the modulo in the lookups cannot divide by zero.
THashTable::THashTable(int32_t bucketCount)
    : buckets_(static_cast<size_t>(bucketCount > 0 ? bucketCount : 1)) {}

int32_t THashTable::HashOf(std::string_view name) const {
  return static_cast<int32_t>(WeightedSum(text::LowerAscii(name)) % buckets_.size());
}

// A bucket hit is put in the cache, while a miss is not recorded. This is why Get cannot be const.
int64_t THashTable::Find(const std::string& lower, uint32_t h) {
  for (const auto& slot : cache_)
    if (slot.offset >= 0 && slot.hash == h && slot.name == lower) return slot.offset;
  for (const auto& e : buckets_[h % buckets_.size()])
    if (e.name == lower) {
      Remember(lower, h, e.offset);
      return e.offset;
    }
  return -1;
}

void THashTable::Remember(const std::string& lower, uint32_t h, int64_t offset) {
  for (auto& slot : cache_)
    if (slot.offset >= 0 && slot.hash == h && slot.name == lower) {
      slot.offset = offset;
      return;
    }
  // The ring has 32 slots, so the 33rd new name replaces the first. A cache hit does not renew a
  // name's place.
  cache_[cacheNext_] = CacheSlot{h, lower, offset};
  cacheNext_ = (cacheNext_ + 1) % cache_.size();
}

bool THashTable::Add(std::string_view name, const void* data, size_t size) {
  // The limit is tested before the lookup, so a full table also refuses to overwrite an existing
  // name. It keeps bucket sizes within the 16-bit count that SaveToStream writes.
  if (count_ >= kMaxEntries) return false;
  std::string lower = text::LowerAscii(name);
  const uint32_t h = WeightedSum(lower);
  int64_t offset = Find(lower, h);
  if (offset < 0) {
    offset = static_cast<int64_t>(data_.size());
    buckets_[h % buckets_.size()].push_back(Entry{lower, offset});
    Remember(lower, h, offset);
    ++count_;
  }
  size_t at = static_cast<size_t>(offset);
  // Only a new or last record can grow safely into fresh space. With 2-byte records at offsets 0
  // and 2, storing 4 bytes under the first name would overwrite the second record.
  if (at + size > data_.size()) data_.resize(at + size);
  if (size) std::memcpy(data_.data() + at, data, size);
  return true;
}

bool THashTable::Get(std::string_view name, void* dest, size_t size) {
  const std::string lower = text::LowerAscii(name);
  int64_t offset = Find(lower, WeightedSum(lower));
  if (offset < 0) return false;
  // A loaded image may place a record at the very end of its data area.
  if (static_cast<uint64_t>(offset) + size > data_.size()) return false;
  if (dest && size) std::memcpy(dest, data_.data() + offset, size);
  return true;
}

// The cache must be emptied with the buckets, or Find would return offsets into data that is gone.
// The bucket count stays.
void THashTable::Clear() {
  for (auto& b : buckets_) b.clear();
  data_.clear();
  count_ = 0;
  cache_.fill(CacheSlot{});
  cacheNext_ = 0;
}

bool THashTable::LoadFromFile(platform::FileSystem& fs, const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  // An unreadable file returns before anything is cleared, so the old content survives.
  if (!fs.ReadFile(file, bytes)) return false;
  MemoryStream s(std::move(bytes));
  return LoadFromStream(&s);
}

bool THashTable::LoadFromStream(MemoryStream* stream) {
  if (!stream) return false;
  // Clearing comes before the header check, so a rejected image also leaves the table empty.
  Clear();
  uint8_t header[kHeaderSize];
  if (!stream->ReadExact(header, kHeaderSize) || !MagicFieldMatches(header, kMagic))
    throw StorageError(storage_text::WrongHeader());
  int32_t buckets, entries, dataLength, bodyLength;
  std::memcpy(&buckets, header + 16, 4);
  std::memcpy(&entries, header + 20, 4);
  std::memcpy(&dataLength, header + 24, 4);
  std::memcpy(&bodyLength, header + 28, 4);
  // Entries sit in buckets chosen modulo the bucket count, so with another count lookups would
  // search the wrong lists.
  if (buckets != BucketCount())
    throw StorageError(storage_text::WrongTableSize());
  // The negative test must come first, since the cast would turn a negative length into a huge
  // one. Both tests precede the allocation.
  if (bodyLength < 0 || static_cast<size_t>(bodyLength) > stream->Remaining())
    throw StorageError("hash table: body runs past the end of the image");
  std::vector<uint8_t> packed(static_cast<size_t>(bodyLength));
  stream->Read(packed.data(), packed.size());
  ScrambleBlock(packed.data(), packed.size(), true, codec::kHashIndexSeed);
  auto body = BlockUnpack(std::span<const uint8_t>(packed));
  if (!body) throw StorageError("hash table: the body cannot be unpacked");
  try {
    // LoadBody fills the table directly, so a throw halfway leaves partial lists that have to be
    // cleared.
    LoadBody(*body, entries, dataLength);
  } catch (...) {
    Clear();
    throw;
  }
  return true;
}

// Reads a 16-bit entry count and the entries for each bucket, then the data area. Names are taken
// as stored, so they must already be lower-cased and in their proper bucket to be found.
void THashTable::LoadBody(MemoryStream& body, int32_t entries, int32_t dataLength) {
  (void)entries;  // the lists themselves say how many entries there are
  std::vector<std::pair<size_t, int64_t>> offsets;
  for (auto& bucket : buckets_) {
    uint16_t n;
    if (!body.ReadLE(n)) throw StorageError("hash table: bucket list cut short");
    for (uint16_t i = 0; i < n; ++i) {
      Entry e;
      int64_t offset;
      if (!TryReadStr16(body, e.name) || !body.ReadLE(offset))
        throw StorageError("hash table: entry cut short");
      e.offset = offset;
      bucket.push_back(std::move(e));
      if (++count_ > kMaxEntries) throw StorageError("hash table: too many entries");
    }
  }
  if (dataLength < 0 || static_cast<size_t>(dataLength) > body.Remaining())
    throw StorageError("hash table: data area cut short");
  data_.resize(static_cast<size_t>(dataLength));
  body.Read(data_.data(), data_.size());
  // Offsets can be checked only now that the data length is known. One equal to the length is
  // accepted here, and Get then refuses a read of one or more bytes from it.
  for (const auto& bucket : buckets_)
    for (const auto& e : bucket)
      if (e.offset < 0 || e.offset > dataLength)
        throw StorageError("hash table: record outside the data area");
}

bool THashTable::SaveToStream(MemoryStream* stream) const {
  if (!stream) return false;
  MemoryStream body;
  for (const auto& bucket : buckets_) {
    body.WriteLE(static_cast<uint16_t>(bucket.size()));
    for (const auto& e : bucket) {
      WriteStr16(body, e.name);
      body.WriteLE(e.offset);
    }
  }
  body.Write(data_.data(), data_.size());
  MemoryStream packed = BlockPack(body.Bytes());
  ScrambleBlock(packed.Data(), packed.Size(), false, codec::kHashIndexSeed);
  uint8_t header[kHeaderSize] = {};
  PutMagicField(header, kMagic);
  const int32_t fields[4] = {BucketCount(), static_cast<int32_t>(count_),
                             static_cast<int32_t>(data_.size()),
                             static_cast<int32_t>(packed.Size())};
  std::memcpy(header + 16, fields, sizeof fields);
  stream->Write(header, kHeaderSize);
  stream->Write(packed.Data(), packed.Size());
  return true;
}

}  // namespace kel

// A persistent string-keyed table of fixed-size records with a fixed bucket
// count: pack indexes (512 buckets, 2-byte member numbers) and the label logs
// of the system data file (256 buckets, 4-byte counters). Its image is a
// 32-byte header and a packed, scrambled body.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "storage/memory_stream.h"

namespace kel {

class THashTable {
 public:
  static constexpr size_t kMaxEntries = 65535;

  explicit THashTable(int32_t bucketCount);

  int32_t BucketCount() const { return static_cast<int32_t>(buckets_.size()); }
  size_t Count() const { return count_; }

  // The bucket of name: the sum of byte x (1-based position mod 256) over the
  // lower-cased name, taken unsigned so that long names never give a negative
  // bucket, modulo the bucket count.
  int32_t HashOf(std::string_view name) const;

  // Stores size bytes under name (lower-cased); an existing name's record is
  // overwritten in place. False when the table already holds 65535 entries.
  bool Add(std::string_view name, const void* data, size_t size);
  // True when name (any case) is present and its record holds size bytes;
  // then copies them to dest (nothing when dest is null or size 0).
  bool Get(std::string_view name, void* dest, size_t size);

  void Clear();

  // False when the file does not exist or cannot be read; otherwise as
  // LoadFromStream.
  bool LoadFromFile(platform::FileSystem& fs, const std::filesystem::path& file);
  // Replaces the content with the image at the stream position. False for a
  // null stream. Raises StorageError "ファイルヘッダが異なります" for a wrong
  // magic, "ハッシュテーブルの大きさが異なります" for another bucket count, and
  // a StorageError for an image whose counts, lengths or offsets do not fit
  // the bytes present (the table is then empty).
  bool LoadFromStream(MemoryStream* stream);
  // Appends the image of the table; false for a null stream.
  bool SaveToStream(MemoryStream* stream) const;

  // Entries in bucket order, then list order (for tools that list a table).
  template <typename F>
  void ForEach(F&& f) const {
    for (const auto& bucket : buckets_)
      for (const auto& e : bucket) f(e.name, e.offset);
  }
  const std::vector<uint8_t>& DataArea() const { return data_; }

 private:
  struct Entry {
    std::string name;
    int64_t offset;
  };
  // The 32 recently used names and their record offsets; the oldest
  // insertion is forgotten first.
  struct CacheSlot {
    uint32_t hash = 0;
    std::string name;
    int64_t offset = -1;
  };

  // The record offset of an already lower-cased name whose WeightedSum is
  // h, or -1.
  int64_t Find(const std::string& lower, uint32_t h);
  void Remember(const std::string& lower, uint32_t h, int64_t offset);
  void LoadBody(MemoryStream& body, int32_t entries, int32_t dataLength);

  std::vector<std::vector<Entry>> buckets_;
  std::vector<uint8_t> data_;
  size_t count_ = 0;
  std::array<CacheSlot, 32> cache_;
  size_t cacheNext_ = 0;
};

}  // namespace kel

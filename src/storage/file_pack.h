// Pack archives: one ".pack" file of members with a directory at its end
// (TFilePack), and a pack with its optional ".hash" index (THashFilePack).
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "storage/hash_table.h"
#include "storage/memory_stream.h"

namespace kel {

// The 28-byte directory record of a member.
struct PackRecord {
  int64_t offset = 0;     // of the stored bytes, from the start of the file
  int32_t length = 0;     // stored length
  int32_t reserved = 0;   // not read by the engine
  int32_t packed = 0;     // non-zero: the stored bytes are a packed stream
  int32_t scrambled = 0;  // non-zero: scrambled with the pack member seed
  uint32_t checksum = 0;  // BlockChecksum of the stored bytes
};
inline constexpr size_t kPackRecordSize = 28;
// The largest directory read (64 MiB: far above 65536 members of long names).
inline constexpr uint64_t kMaxPackDirectoryBytes = uint64_t{64} << 20;
inline constexpr size_t kPackFooterSize = 28;
inline constexpr char kPackMagic[] = "filepackver1.0";

class TFilePack {
 public:
  // Opens the file and reads its directory. A file that cannot be opened, or
  // whose footer magic differs, gives a pack with no members. Raises
  // StorageError when the footer's directory or member count does not fit the
  // file (a damaged pack).
  TFilePack(platform::FileSystem& fs, std::filesystem::path file, bool keepOpen);

  const std::filesystem::path& File() const { return file_; }
  size_t Count() const { return names_.size(); }
  // The member's name as stored (after undoing the name scrambling).
  const std::string& Name(size_t index) const { return names_[index]; }
  const PackRecord& Record(size_t index) const { return records_[index]; }
  // True when the footer magic was found.
  bool HasDirectory() const { return hasDirectory_; }

  // Directory scan for the lower-cased name; the first equal name wins.
  bool Exists(std::string_view name) const { return IndexOf(name) >= 0; }
  int IndexOf(std::string_view name) const;

  // The member's plain bytes, positioned at 0; none for an index out of range
  // or (with Verify set) a checksum mismatch, after OnChecksumError. Raises
  // StorageError when the file cannot be read, the member's extent lies
  // outside the file, or its bytes cannot be unpacked.
  std::optional<MemoryStream> ReadByIndex(int index);
  std::optional<MemoryStream> ReadByName(std::string_view name);
  // The stored bytes as they are in the file (no checks); raises as above.
  std::vector<uint8_t> ReadStored(size_t index);

  bool Verify = false;
  std::function<void(const std::string& name)> OnChecksumError;

 private:
  platform::ReadableFile* Open();
  void ReadDirectory(platform::ReadableFile& f);

  platform::FileSystem& fs_;
  std::filesystem::path file_;
  bool keepOpen_;
  bool hasDirectory_ = false;
  std::unique_ptr<platform::ReadableFile> handle_;
  std::vector<std::string> names_;
  std::vector<PackRecord> records_;
  std::unordered_map<std::string, int> firstIndex_;
};

class THashFilePack {
 public:
  static constexpr int32_t kIndexBuckets = 512;

  // baseName with its extension replaced by ".hash" and ".pack"; either may be
  // missing. Errors loading the index propagate.
  THashFilePack(platform::FileSystem& fs, const std::filesystem::path& baseName, bool keepOpen);
  // The index and the pack given by their own paths (either may be absent).
  THashFilePack(platform::FileSystem& fs, const std::optional<std::filesystem::path>& hashFile,
                const std::optional<std::filesystem::path>& packFile, bool keepOpen);

  bool Exists(std::string_view name);
  // The directory record of the member the name finds; null when none.
  const PackRecord* RecordOf(std::string_view name);
  // None without a pack or when the name is not there; any error while
  // reading is raised again as "パッケージからの読み込みに失敗しました:" + name.
  std::optional<MemoryStream> Read(std::string_view name);

  TFilePack* Pack() { return pack_.get(); }
  THashTable* Index() { return index_.get(); }

 private:
  int MemberIndex(std::string_view name);

  std::unique_ptr<THashTable> index_;
  std::unique_ptr<TFilePack> pack_;
};

}  // namespace kel

// Sources of game files: anything that answers whether it holds a game name
// and hands out that file's bytes. The file lookup (GameFiles) stacks them:
// the loose files of the game folder, then the mounted packs in their order.
// Names are game names as NormalizeGamePath leaves them (backslashes, CP932);
// every archive ignores ASCII case.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "storage/memory_stream.h"

namespace kel {

class THashFilePack;

// The outcome of reading one game file: its bytes positioned at 0, or none.
// A file that exists but cannot be read (a damaged pack member) gives none
// with the reason in error (CP932), which the caller reports in its own words.
struct GameFileRead {
  std::optional<MemoryStream> stream;
  std::string error;

  static GameFileRead Failed(std::string why) { return {std::nullopt, std::move(why)}; }
  bool failed() const { return !error.empty(); }
  explicit operator bool() const { return stream.has_value(); }
  MemoryStream& operator*() { return *stream; }
  const MemoryStream& operator*() const { return *stream; }
  MemoryStream* operator->() { return &*stream; }
  const MemoryStream* operator->() const { return &*stream; }
};

// The largest game file read at all (pictures, sounds, anything without a
// smaller bound of its kind), and the bound of text files (scripts, settings,
// tables, the text files of file objects).
inline constexpr uint64_t kMaxGameFileBytes = uint64_t{512} << 20;
inline constexpr uint64_t kMaxTextFileBytes = uint64_t{64} << 20;

class Archive {
 public:
  virtual ~Archive() = default;
  virtual bool Exists(std::string_view name) = 0;
  // None (error empty) when the archive does not hold the name. A file
  // holding more than maxBytes is not read: none, with the error
  // "ファイルが大きすぎます:" + name.
  virtual GameFileRead Open(std::string_view name, uint64_t maxBytes = kMaxGameFileBytes) = 0;
  // Checksum verification of every read, for archives that keep checksums.
  virtual void SetVerify(bool on) { (void)on; }
};

// The files below a folder of a file system, matched as the FileSystem
// matches game names (exact first, then ASCII case folded).
class LooseFolderArchive final : public Archive {
 public:
  LooseFolderArchive(platform::FileSystem& fs, std::filesystem::path root)
      : fs_(fs), root_(std::move(root)) {}
  bool Exists(std::string_view name) override;
  // A file that cannot be read gives none, as if it were not there.
  GameFileRead Open(std::string_view name, uint64_t maxBytes = kMaxGameFileBytes) override;
  const std::filesystem::path& Root() const { return root_; }

 private:
  platform::FileSystem& fs_;
  std::filesystem::path root_;
};

// One pack with its optional index. A member that cannot be read gives
// "パッケージからの読み込みに失敗しました:" + name as its error; one that fails
// its checksum (verification on) reaches the pack's OnChecksumError and reads
// as none.
class PackArchive final : public Archive {
 public:
  explicit PackArchive(std::unique_ptr<THashFilePack> pack);
  ~PackArchive() override;
  bool Exists(std::string_view name) override;
  GameFileRead Open(std::string_view name, uint64_t maxBytes = kMaxGameFileBytes) override;
  void SetVerify(bool on) override;
  THashFilePack& Pack() { return *pack_; }

 private:
  std::unique_ptr<THashFilePack> pack_;
};

// Archives in priority order: the one of the highest priority holding a name
// gives it. One archive per priority; putting another replaces it.
class PrioritySetArchive final : public Archive {
 public:
  bool Exists(std::string_view name) override { return Find(name) != nullptr; }
  GameFileRead Open(std::string_view name, uint64_t maxBytes = kMaxGameFileBytes) override;
  void SetVerify(bool on) override;

  // Null archive: the priority's place is emptied.
  void Put(int priority, std::unique_ptr<Archive> archive);
  void Clear() { members_.clear(); }
  int Count() const { return static_cast<int>(members_.size()); }
  // The archive of the highest priority holding name; null when none does.
  Archive* Find(std::string_view name);
  // The first prefix + name (prefixes tried in order for each archive,
  // archives in priority order) that an archive holds; none when no archive
  // holds any.
  std::optional<std::string> Locate(std::string_view name,
                                    std::span<const std::string_view> prefixes);

 private:
  struct Member {
    int priority;
    std::unique_ptr<Archive> archive;
  };
  std::vector<Member> members_;  // highest priority first
};

// Files held in memory (tests, fuzz targets, generated data).
class MemoryArchive final : public Archive {
 public:
  // Adds or replaces a file; name is normalized as a game name.
  void Add(std::string_view name, std::string_view bytes);
  // A file that reads as damaged: Open gives none with this error.
  void AddDamaged(std::string_view name, std::string_view error);
  void Remove(std::string_view name);
  bool Exists(std::string_view name) override;
  GameFileRead Open(std::string_view name, uint64_t maxBytes = kMaxGameFileBytes) override;

 private:
  struct File {
    std::string bytes;
    std::string error;
  };
  static std::string Key(std::string_view name);
  std::map<std::string, File> files_;
};

}  // namespace kel

// The machine's own disk as a FileSystem. Each instance keeps its own cache of
// folder listings for the case-folded name match; the engine context of a
// game session owns one, and tools and tests make their own.
#pragma once
#include <sys/types.h>

#include <ctime>
#include <map>
#include <mutex>

#include "platform/file_system.h"

namespace kel::platform {

class DiskFileSystem final : public FileSystem {
 public:
  std::optional<std::filesystem::path> FindFile(const std::filesystem::path& root,
                                                std::string_view gameName) override;
  std::optional<std::filesystem::path> FindFolder(const std::filesystem::path& root,
                                                  std::string_view gameName) override;
  bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out) override;
  std::unique_ptr<ReadableFile> OpenForReading(const std::filesystem::path& path) override;
  bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) override;
  std::unique_ptr<AtomicFileWriter> BeginAtomicWrite(const std::filesystem::path& path,
                                                     bool ownerOnly = false) override;
  bool AppendToFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    bool startAnew) override;
  bool RemoveFile(const std::filesystem::path& path) override;
  bool MakeFolder(const std::filesystem::path& folder) override;
  std::vector<std::filesystem::path> OpticalMediaRoots() override;

 private:
  struct Listing {
    struct timespec mtime {};
    std::vector<std::string> names;  // sorted
  };

  std::optional<std::filesystem::path> Find(const std::filesystem::path& root,
                                            std::string_view gameName);
  std::optional<std::string> FoldedMatch(const std::filesystem::path& dir, const std::string& utf8,
                                         const std::string& raw);

  std::mutex mutex_;
  std::map<std::string, Listing> listings_;
};

}  // namespace kel::platform

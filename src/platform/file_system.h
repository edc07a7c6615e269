// The disk as the engine sees it. Game names are CP932 text with backslashes
// that ignore case; only this layer maps them to the disk's UTF-8 names.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel::platform {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The disk path of the regular file that gameName (relative, backslashes,
  // CP932) names below root: each component is matched exactly first, then
  // with ASCII case folded. Empty when there is none.
  virtual std::optional<std::filesystem::path> FindFile(const std::filesystem::path& root,
                                                        std::string_view gameName) = 0;

  // The whole file; false when it cannot be read.
  virtual bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out) = 0;

  // Replaces path atomically: a temporary file beside it is written, flushed
  // and renamed over it, so the previous version survives a crash.
  virtual bool WriteFileAtomic(const std::filesystem::path& path,
                               std::span<const uint8_t> bytes) = 0;
};

// The process's real file system.
FileSystem& DiskFileSystem();

}  // namespace kel::platform

// The save folder ("SaveData\"): where save slots, the system data file and
// its copy live. Scripts and the system screens name files inside it by a
// bare file name; a name that could reach elsewhere (a separator, "." or
// "..", a drive letter, an absolute form, a NUL) is refused, so nothing is
// ever read, written or removed outside the folder. Every write replaces its
// file atomically. Names are CP932 and match existing files without regard
// to ASCII case.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kel {

class SaveFolder {
 public:
  explicit SaveFolder(platform::FileSystem& fs) : fs_(fs) {}

  // Makes the folder when missing and uses it; false when it is not a folder
  // afterwards (it is then not used).
  bool Create(const std::filesystem::path& folder);
  // Uses folder as it is (tests, tools).
  void SetPath(const std::filesystem::path& folder) { path_ = folder; }
  const std::filesystem::path& Path() const { return path_; }
  bool Ready() const { return !path_.empty(); }
  platform::FileSystem& Files() { return fs_; }

  // Why name may not be used inside the folder (a short English reason), or
  // null when it is a plain file name.
  static const char* RefusalOf(std::string_view name);

  // The file name names in the folder: an existing file whose name matches
  // without regard to ASCII case, else the name as it would be created. None
  // for a refused name or without a folder.
  std::optional<std::filesystem::path> PathOf(std::string_view name);
  bool Exists(std::string_view name);
  bool Read(std::string_view name, std::vector<uint8_t>& bytes);
  bool Write(std::string_view name, std::span<const uint8_t> bytes);
  bool Remove(std::string_view name);

 private:
  platform::FileSystem& fs_;
  std::filesystem::path path_;
};

}  // namespace kel

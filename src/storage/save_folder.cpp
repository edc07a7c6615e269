#include "storage/save_folder.h"

#include <string>

#include "text/cp932.h"

namespace kel {

namespace fs = std::filesystem;

bool SaveFolder::Create(const fs::path& folder) {
  path_.clear();
  if (folder.empty() || !fs_.MakeFolder(folder)) return false;
  path_ = folder;
  return true;
}

const char* SaveFolder::RefusalOf(std::string_view name) {
  if (name.empty()) return "empty name";
  if (name == "." || name == "..") return "\".\" and \"..\" name folders";
  // Checked character by character: the second byte of a double-byte
  // character may be 0x5C or 0x7C and is no separator. A lead byte followed
  // by a byte that cannot end a character stands alone.
  for (size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (text::IsLeadByte(b) && i + 1 < name.size()) {
      const auto t = static_cast<unsigned char>(name[i + 1]);
      if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) {
        ++i;
        continue;
      }
    }
    if (b == '\\' || b == '/') return "folder separators are not allowed";
    if (b == ':') return "drive letters and streams are not allowed";
    if (b == 0) return "NUL bytes are not allowed";
  }
  // The name on disk must still be one plain component.
  const std::string disk = text::Cp932ToUtf8(name);
  if (disk.find('/') != std::string::npos || disk.find('\0') != std::string::npos)
    return "folder separators are not allowed";
  if (disk == "." || disk == "..") return "\".\" and \"..\" name folders";
  return nullptr;
}

std::optional<fs::path> SaveFolder::PathOf(std::string_view name) {
  if (!Ready() || RefusalOf(name)) return std::nullopt;
  if (auto found = fs_.FindFile(path_, name)) return found;
  return path_ / fs::path(text::Cp932ToUtf8(name));
}

bool SaveFolder::Exists(std::string_view name) {
  return Ready() && !RefusalOf(name) && fs_.FindFile(path_, name).has_value();
}

bool SaveFolder::Read(std::string_view name, std::vector<uint8_t>& bytes) {
  if (!Ready() || RefusalOf(name)) return false;
  auto found = fs_.FindFile(path_, name);
  return found && fs_.ReadFile(*found, bytes);
}

bool SaveFolder::Write(std::string_view name, std::span<const uint8_t> bytes) {
  auto path = PathOf(name);
  return path && fs_.WriteFileAtomic(*path, bytes);
}

bool SaveFolder::Remove(std::string_view name) {
  if (!Ready() || RefusalOf(name)) return false;
  auto found = fs_.FindFile(path_, name);
  return found && fs_.RemoveFile(*found);
}

}  // namespace kel

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace kel::platform {

namespace fs = std::filesystem;

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Splits a game name at single-byte backslashes and slashes; the second byte
// of a double-byte character is never a separator.
std::vector<std::string> Components(std::string_view name) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(name[i]);
    bool lead = (b >= 0x81 && b <= 0x9F) || b >= 0xE0;
    if (lead && i + 1 < name.size()) {
      parts.back() += name.substr(i, 2);
      ++i;
    } else if (b == '\\' || b == '/') {
      if (!parts.back().empty()) parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(b);
    }
  }
  if (parts.back().empty()) parts.pop_back();
  return parts;
}

class DiskFs final : public FileSystem {
 public:
  std::optional<fs::path> FindFile(const fs::path& root, std::string_view gameName) override {
    fs::path cur = root.empty() ? fs::path(".") : root;
    auto parts = Components(gameName);
    if (parts.empty()) return std::nullopt;
    for (size_t k = 0; k < parts.size(); ++k) {
      const std::string& part = parts[k];
      if (part == "." || part == "..") return std::nullopt;
      std::string utf8;
      if (!Cp932ToUtf8(part, utf8)) utf8 = part;  // fall back to the raw bytes
      std::error_code ec;
      fs::path exact = cur / utf8;
      if (fs::exists(exact, ec)) {
        cur = exact;
        continue;
      }
      std::optional<fs::path> found;
      for (const auto& entry : fs::directory_iterator(cur, ec)) {
        std::string n = entry.path().filename().string();
        if (EqualsFolded(n, utf8) || EqualsFolded(n, part)) {
          found = entry.path();
          break;
        }
      }
      if (!found) return std::nullopt;
      cur = *found;
    }
    std::error_code ec;
    if (!fs::is_regular_file(cur, ec)) return std::nullopt;
    return cur;
  }

  bool ReadFile(const fs::path& path, std::vector<uint8_t>& out) override {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff n = in.tellg();
    if (n < 0) return false;
    in.seekg(0);
    out.resize(static_cast<size_t>(n));
    if (n > 0) in.read(reinterpret_cast<char*>(out.data()), n);
    return static_cast<bool>(in) || in.eof();
  }

  bool WriteFileAtomic(const fs::path& path, std::span<const uint8_t> bytes) override {
    fs::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w <= 0) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
      }
      done += static_cast<size_t>(w);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
      ::unlink(tmp.c_str());
      return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
      ::unlink(tmp.c_str());
      return false;
    }
    return true;
  }
};

}  // namespace

FileSystem& DiskFileSystem() {
  static DiskFs fs;
  return fs;
}

}  // namespace kel::platform

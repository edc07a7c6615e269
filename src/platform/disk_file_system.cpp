/*
 * Finds game files on a disk that tells upper from lower case, by CP932 names whose ASCII case may
 * differ, and opens, reads and writes files. A lookup splits the name into components and walks
 * down from the root one folder at a time, trying the exact UTF-8 name first and a case-folded
 * search of the folder's listing second. Listings are cached per folder and shared between threads
 * under mutex_. Writing and removing are handed to the disk functions, and optical media are found
 * by parsing the kernel's mount table.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/disk_writes.h"
#include "platform/disk_file_system.h"
#include "platform/text_codec.h"

namespace kel::platform {

namespace fs = std::filesystem;

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// First byte of a double-byte CP932 character. The gap from 0xA0 to 0xDF holds single bytes, the
// half-width katakana among them.
bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }

// ASCII folding of a UTF-8 name (bytes of multi-byte sequences are >= 0x80).
bool EqualsFoldedUtf8(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// ASCII folding of a CP932 name; the second byte of a double-byte character
// is compared exactly.
bool EqualsFoldedCp932(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
    // The second byte can lie in the ASCII letter range: 0x83 0x41 and 0x83 0x61 are different
    // characters that folding would make equal. A lead byte at the very end has no partner and
    // counts as a single byte.
    if (IsLead(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i + 1] != b[i + 1]) return false;
      ++i;
    }
  }
  return true;
}

// Splits a game name at single-byte backslashes and slashes; the second byte
// of a double-byte character is never a separator.
std::vector<std::string> Components(std::string_view name) {
  // The last part is the one being filled. A separator opens a new part only when that one has
  // text, so leading and doubled separators add nothing, and an empty part left at the end is
  // dropped: "\BGM//A.WAV" gives "BGM" and "A.WAV".
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(name[i]);
    if (IsLead(b) && i + 1 < name.size()) {
      // Both bytes are taken together because the second may be 0x5C, the code of the backslash,
      // as in 0x95 0x5C.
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

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Owns the descriptor and closes it. The size is the one found at opening and does not follow
// later changes to the file.
class DiskReadableFile final : public ReadableFile {
 public:
  DiskReadableFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~DiskReadableFile() override { ::close(fd_); }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* dst, size_t n) override {
    // Written as a subtraction because offset + n could overflow. With a size of 100 and an offset
    // of 90, n may be at most 10.
    if (offset > size_ || n > size_ - offset) return false;
    auto* p = static_cast<uint8_t*>(dst);
    while (n > 0) {
      ssize_t r = ::pread(fd_, p, n, static_cast<off_t>(offset));
      if (r < 0 && errno == EINTR) continue;
      // Zero bytes here means the file has become shorter since it was opened. The read then fails
      // as a whole, though part of dst may already be filled.
      if (r <= 0) return false;
      p += r;
      n -= static_cast<size_t>(r);
      offset += static_cast<uint64_t>(r);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_;
};

}  // namespace

std::vector<MountEntry> ParseMountEntries(std::string_view table) {
  std::vector<MountEntry> entries;
  // Undoes the octal escapes by which the kernel keeps spaces, tabs, newlines and backslashes in a
  // mount point from breaking the fields: "\040" is 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash
  // without three octal digits after it is kept as it is.
  auto unescape = [](std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\\' && s.size() - i >= 4 &&
          s.substr(i + 1, 3).find_first_not_of("01234567") == std::string_view::npos) {
        out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
        i += 3;
      } else {
        out += s[i];
      }
    }
    return out;
  };
  size_t start = 0;
  while (start < table.size()) {
    size_t end = table.find('\n', start);
    if (end == std::string_view::npos) end = table.size();
    std::string_view line = table.substr(start, end - start);
    start = end + 1;
    std::string_view field[3];
    size_t p = 0;
    int k = 0;
    for (; k < 3; ++k) {
      while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
      size_t q = line.find_first_of(" \t", p);
      if (q == std::string_view::npos) q = line.size();
      if (q == p) break;
      field[k] = line.substr(p, q - p);
      p = q;
    }
    // A line with fewer than three fields, such as an empty one, is passed over; fields after the
    // third are ignored.
    if (k < 3) continue;
    entries.push_back({std::string(field[0]), unescape(field[1]), std::string(field[2])});
  }
  return entries;
}

std::vector<fs::path> ParseMountTable(std::string_view table,
                                      std::span<const std::string_view> types) {
  std::vector<fs::path> roots;
  for (const MountEntry& e : ParseMountEntries(table))
    if (std::find(types.begin(), types.end(), e.type) != types.end())
      roots.emplace_back(e.mountPoint);
  return roots;
}

std::string ReadKernelFile(const char* path) {
  std::string out;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[4096];
  ssize_t n;
  // Read block by block to the end, because files under /proc report no useful size beforehand.
  // Reading stops once 4 MiB are held, and a read error returns what has been gathered so far.
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && out.size() < (4u << 20))
    out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return out;
}

std::optional<fs::path> DiskFileSystem::FindFile(const fs::path& root, std::string_view gameName) {
  auto p = Find(root, gameName);
  // The error_code overload reports a failed check as false instead of throwing, so a file that
  // vanishes after the lookup counts as not found.
  std::error_code ec;
  if (!p || !fs::is_regular_file(*p, ec)) return std::nullopt;
  return p;
}

std::optional<fs::path> DiskFileSystem::FindFolder(const fs::path& root,
                                                 std::string_view gameName) {
  auto p = Find(root, gameName);
  std::error_code ec;
  if (!p || !fs::is_directory(*p, ec)) return std::nullopt;
  return p;
}

bool DiskFileSystem::ReadFile(const fs::path& path, std::vector<uint8_t>& out) {
  auto f = OpenForReading(path);
  // The limit is checked before the buffer is sized, so an enormous file fails without an attempt
  // to allocate it.
  if (!f || f->Size() > kMaxWholeFileBytes) return false;
  out.resize(static_cast<size_t>(f->Size()));
  // On failure out has already been resized, so its contents must not be used.
  return f->ReadAt(0, out.data(), out.size());
}

std::unique_ptr<ReadableFile> DiskFileSystem::OpenForReading(const fs::path& path) {
  // Not blocking: a pipe in a file's place is refused below, not waited on.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // The open descriptor is checked, not the path, so the file that was checked is the one that
  // gets read even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<DiskReadableFile>(fd, static_cast<uint64_t>(st.st_size));
}

bool DiskFileSystem::WriteFileAtomic(const fs::path& path, std::span<const uint8_t> bytes) {
  auto w = BeginAtomicWrite(path, false);
  // Commit runs only after a complete write. On any failure the writer is destroyed uncommitted,
  // which removes its temporary and leaves the old file in place.
  return w && w->Write(bytes.data(), bytes.size()) && w->Commit();
}

std::unique_ptr<AtomicFileWriter> DiskFileSystem::BeginAtomicWrite(const fs::path& path,
                                                               bool ownerOnly) {
  return disk::BeginAtomicWrite(path, ownerOnly);
}

bool DiskFileSystem::AppendToFile(const fs::path& path, std::span<const uint8_t> bytes,
                                bool startAnew) {
  return disk::AppendToFile(path, bytes, startAnew);
}

bool DiskFileSystem::RemoveFile(const fs::path& path) { return disk::RemoveFile(path); }

bool DiskFileSystem::MakeFolder(const fs::path& folder) {
  std::error_code ec;
  // A link in the folder's own place is not taken: a game folder can ship
  // one that points anywhere, and every file written into the folder would
  // land (and replace files) there.
  if (fs::is_symlink(fs::symlink_status(folder, ec))) return false;
  // The result is ignored because it is also false when the folder already exists; the check below
  // decides, so an existing folder is a success.
  fs::create_directories(folder, ec);
  return fs::is_directory(fs::symlink_status(folder, ec));
}

std::vector<fs::path> DiskFileSystem::OpticalMediaRoots() {
  static constexpr std::string_view kTypes[] = {"iso9660", "udf"};
  return ParseMountTable(ReadKernelFile("/proc/self/mounts"), kTypes);
}

std::optional<fs::path> DiskFileSystem::Find(const fs::path& root, std::string_view gameName) {
  // A zero byte would end the path early in the system calls, and a different name would be looked
  // up.
  if (gameName.find('\0') != std::string_view::npos) return std::nullopt;
  fs::path cur = root.empty() ? fs::path(".") : root;
  auto parts = Components(gameName);
  if (parts.empty()) return std::nullopt;
  for (const std::string& part : parts) {
    if (part == "." || part == "..") return std::nullopt;
    std::string utf8;
    if (!Cp932ToUtf8(part, utf8)) utf8 = part;  // fall back to the raw bytes
    // A "/" after a lead byte is not CP932: in the raw bytes it would split
    // the component on the disk (and "\x81/.." climb a folder).
    if (utf8.find('/') != std::string::npos) return std::nullopt;
    fs::path exact = cur / utf8;
    struct stat st {};
    // The exact spelling wins when a folder holds several that differ only in case, and it costs
    // no listing.
    if (::stat(exact.c_str(), &st) == 0) {
      cur = exact;
      continue;
    }
    std::optional<std::string> found = FoldedMatch(cur, utf8, part);
    if (!found) return std::nullopt;
    cur /= *found;
  }
  return cur;
}

std::optional<std::string> DiskFileSystem::FoldedMatch(const fs::path& dir,
                                                     const std::string& utf8,
                                                     const std::string& raw) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  Listing& l = listings_[dir.string()];
  // Adding, removing or renaming an entry changes the folder's time, which makes the listing
  // stale. The time was taken before the names are read, so a change during the reading shows up
  // as a difference at the next lookup. An empty listing is read again every time.
  if (l.names.empty() || !SameTime(l.mtime, st.st_mtim)) {
    l.mtime = st.st_mtim;
    l.names.clear();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) l.names.push_back(e.path().filename());
    // With names that differ only in case, sorting makes the choice independent of the disk's
    // order: "A.BMP" comes before "a.bmp".
    std::sort(l.names.begin(), l.names.end());
  }
  // The second comparison finds names stored on the disk as raw CP932 bytes, never converted to
  // UTF-8. The name is returned as the disk spells it.
  for (const std::string& n : l.names)
    if (EqualsFoldedUtf8(n, utf8) || EqualsFoldedCp932(n, raw)) return n;
  return std::nullopt;
}

}  // namespace kel::platform

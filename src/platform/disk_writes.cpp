#include "platform/disk_writes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace kel::platform::disk {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempDigits = 16;

// 64 unpredictable bits: the kernel's random source, or when that fails the
// clock, the process and a counter mixed together.
uint64_t RandomBits() {
  uint64_t v = 0;
  if (::getrandom(&v, sizeof v, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof v)) return v;
  static std::atomic<uint64_t> counter{0};
  struct timespec t {};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  v = static_cast<uint64_t>(t.tv_nsec) ^ (static_cast<uint64_t>(t.tv_sec) << 32) ^
      (static_cast<uint64_t>(::getpid()) << 16) ^ ++counter;
  v ^= v >> 33;
  v *= 0xff51afd7ed558ccdull;
  v ^= v >> 33;
  return v;
}

std::string TempName(const std::string& target) {
  static constexpr char kHex[] = "0123456789abcdef";
  uint64_t r = RandomBits();
  std::string name = target;
  name += kTempMark;
  for (size_t i = 0; i < kTempDigits; ++i, r >>= 4) name += kHex[r & 15];
  return name;
}

bool IsTempOf(std::string_view entry, std::string_view target) {
  if (entry.size() != target.size() + kTempMark.size() + kTempDigits) return false;
  if (entry.substr(0, target.size()) != target) return false;
  if (entry.substr(target.size(), kTempMark.size()) != kTempMark) return false;
  for (char c : entry.substr(target.size() + kTempMark.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool WriteAll(int fd, const void* data, size_t n) {
  auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Removes the temporaries of target in the folder that no writer holds: a
// writer keeps its temporary locked until it is renamed or removed, so an
// unlocked one was left by a process that died. A link with such a name is
// removed itself.
void RemoveStaleTemporaries(int dirFd, const std::string& target) {
  int listFd = ::dup(dirFd);
  if (listFd < 0) return;
  DIR* d = ::fdopendir(listFd);
  if (!d) {
    ::close(listFd);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d))
    if (IsTempOf(e->d_name, target)) stale.emplace_back(e->d_name);
  ::closedir(d);
  for (const std::string& name : stale) {
    int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ELOOP) ::unlinkat(dirFd, name.c_str(), 0);
      continue;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dirFd, name.c_str(), 0);
    ::close(fd);
  }
}

class DiskAtomicWriter final : public AtomicFileWriter {
 public:
  DiskAtomicWriter(int dirFd, std::string target, std::string tmp, int fd)
      : dirFd_(dirFd), target_(std::move(target)), tmp_(std::move(tmp)), fd_(fd) {}
  ~DiskAtomicWriter() override {
    if (!committed_) ::unlinkat(dirFd_, tmp_.c_str(), 0);
    if (fd_ >= 0) ::close(fd_);
    ::close(dirFd_);
  }
  bool Write(const void* data, size_t n) override {
    if (fd_ < 0 || failed_) return false;
    if (!WriteAll(fd_, data, n)) failed_ = true;
    return !failed_;
  }
  bool Commit() override {
    if (fd_ < 0 || failed_) return false;
    // Renamed while still open and locked, so no other writer takes the
    // temporary for a stale one in between.
    bool ok = ::fsync(fd_) == 0 && ::renameat(dirFd_, tmp_.c_str(), dirFd_, target_.c_str()) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    if (!ok) return false;
    committed_ = true;
    ::fsync(dirFd_);  // the rename itself made durable
    return true;
  }

 private:
  int dirFd_;
  std::string target_, tmp_;
  int fd_;
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<AtomicFileWriter> BeginAtomicWrite(const fs::path& path, bool ownerOnly) {
  const std::string target = path.filename().string();
  if (target.empty() || target == "." || target == "..") return nullptr;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return nullptr;
  RemoveStaleTemporaries(dirFd, target);
  const mode_t mode = ownerOnly ? 0600 : 0644;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string tmp = TempName(target);
    int fd = ::openat(dirFd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    // Another writer's clean-up may have taken the new file for a stale one
    // before it was locked: then it is gone, and another name is tried.
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
      return std::make_unique<DiskAtomicWriter>(dirFd, target, std::move(tmp), fd);
    ::close(fd);
  }
  ::close(dirFd);
  return nullptr;
}

bool AppendToFile(const fs::path& path, std::span<const uint8_t> bytes, bool startAnew) {
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // Not truncated at opening: only once it is known to be a regular file.
  int fd = ::open(path.c_str(), flags | (startAnew ? 0 : O_APPEND), 0644);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
    errno = ELOOP;
  }
  if (fd < 0 && startAnew && errno != EACCES && errno != ENOENT) {
    // A link, a pipe or a socket in the file's place: replaced by the file.
    if (::unlink(path.c_str()) == 0) fd = ::open(path.c_str(), flags | O_EXCL, 0644);
  }
  if (fd < 0) return false;
  bool ok = (!startAnew || ::ftruncate(fd, 0) == 0) && WriteAll(fd, bytes.data(), bytes.size());
  ok = ::close(fd) == 0 && ok;
  return ok;
}

bool RemoveFile(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return false;
  const bool ok = ::unlinkat(dirFd, name.c_str(), 0) == 0;
  ::close(dirFd);
  return ok;
}

}  // namespace kel::platform::disk

/*
 * Gives a game folder to one holder at a time, through an exclusive flock on a file named after a
 * hash of the folder's path. Acquire settles the runtime folder, opens the lock file there and
 * keeps the descriptor in fd_. That open descriptor is the lock: moving the object hands it on,
 * and Release or the destructor ends it. The file stays on disk afterwards, since its existence
 * alone means nothing.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/user_folders.h"

namespace kel::platform {

namespace fs = std::filesystem;

namespace {

// The per-user folder for runtime files. $XDG_RUNTIME_DIR is private to the
// user by definition; without it a folder of our own below /tmp is used, and
// only when it is a real folder owned by us and closed to others.
fs::path UserRuntimeFolder(std::string* error) {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/') return fs::path(xdg);
  fs::path dir = fs::path("/tmp") / ("kel-" + std::to_string(::getuid()));
  // EEXIST is normal from the second run on; the checks below then decide whether the folder is
  // fit for use.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = "cannot create " + dir.string() + ": " + std::strerror(errno);
    return {};
  }
  struct stat st {};
  // lstat does not follow a symbolic link, so a link of that name is refused; 077 catches every
  // group and other permission bit.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    if (error) *error = dir.string() + " is not a private folder of this user";
    return {};
  }
  return dir;
}

}  // namespace

InstanceLock::~InstanceLock() { Release(); }

// The source gets -1, or its destructor would close the descriptor and drop the lock.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void InstanceLock::Release() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the last descriptor drops the flock
    fd_ = -1;
  }
}

fs::path InstanceLock::LockPath(const fs::path& gameFolder, const fs::path& runtimeFolder) {
  std::error_code ec;
  // Resolving links and dots gives different spellings of one folder the same lock file.
  fs::path canon = fs::weakly_canonical(fs::absolute(gameFolder, ec), ec);
  if (ec) canon = fs::absolute(gameFolder);
  char name[64];
  std::snprintf(name, sizeof name, "kel-game-%016llx.lock",
                static_cast<unsigned long long>(FolderPathHash(canon.string())));
  return runtimeFolder / name;
}

InstanceLock::Result InstanceLock::Acquire(const fs::path& gameFolder, std::string* error,
                                           const fs::path& runtimeFolder) {
  // A lock held before is given up first, even when the new attempt then fails.
  Release();
  fs::path dir = runtimeFolder.empty() ? UserRuntimeFolder(error) : runtimeFolder;
  if (dir.empty()) return Result::kError;
  fs::path file = LockPath(gameFolder, dir);
  // Without O_CLOEXEC a program started from here would inherit the descriptor and could keep the
  // lock after this process ends.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = "cannot open " + file.string() + ": " + std::strerror(errno);
    return Result::kError;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved because close may change errno.
    int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return Result::kHeldElsewhere;
    if (error) *error = "cannot lock " + file.string() + ": " + std::strerror(e);
    return Result::kError;
  }
  fd_ = fd;
  return Result::kAcquired;
}

}  // namespace kel::platform

// One running copy per user and game folder: a lock file in the per-user
// runtime folder, held with flock, which the kernel releases when the
// process ends however it ends (no stale lock after a crash).
#pragma once
#include <filesystem>
#include <string>

namespace kel::platform {

class InstanceLock {
 public:
  enum class Result { kAcquired, kHeldElsewhere, kError };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock of gameFolder. runtimeFolder empty means the per-user
  // runtime folder ($XDG_RUNTIME_DIR, else a private folder below /tmp).
  // error tells why on kError.
  Result Acquire(const std::filesystem::path& gameFolder, std::string* error,
                 const std::filesystem::path& runtimeFolder = {});
  bool held() const { return fd_ >= 0; }
  void Release();

  // The lock file's path for a game folder (its canonical path hashed).
  static std::filesystem::path LockPath(const std::filesystem::path& gameFolder,
                                        const std::filesystem::path& runtimeFolder);

 private:
  int fd_ = -1;
};

}  // namespace kel::platform

/*
 * Works out per-user and program paths from the environment and the system, and tests what the
 * machine allows. Nothing here creates a folder; unknown locations come back as empty paths, which
 * callers must check.
 */
#include "platform/user_folders.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kel::platform {

namespace fs = std::filesystem;

fs::path UserDataFolder() {
  // Only absolute values count; a relative one falls through to HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    return fs::path(xdg) / "kel";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return fs::path(home) / ".local" / "share" / "kel";
  return {};
}

// The multiplication wraps modulo 2^64 by design. Changing the result would rename existing
// per-user folders.
uint64_t FolderPathHash(std::string_view canonicalPath) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : canonicalPath) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

fs::path UserGameFolder(const fs::path& gameFolder) {
  const fs::path base = UserDataFolder();
  if (base.empty()) return {};
  std::error_code ec;
  // Resolving links first gives one folder the same hash by whichever route it is reached.
  fs::path canon = fs::weakly_canonical(fs::absolute(gameFolder, ec), ec);
  const uint64_t h = FolderPathHash(canon.string());
  char hash[20];
  // Only the low 32 bits are used, padded to eight digits.
  std::snprintf(hash, sizeof hash, "%08llx", static_cast<unsigned long long>(h & 0xFFFFFFFFull));
  std::string name = canon.filename().string();
  // The root folder has no file name.
  if (name.empty()) name = "game";
  return base / (name + "-" + hash);
}

bool FolderWritable(const fs::path& folder) {
  std::error_code ec;
  fs::path p = folder;
  // The nearest folder that exists decides.
  while (!p.empty() && !fs::exists(p, ec)) {
    fs::path parent = p.parent_path();
    // The root is its own parent, so the climb must stop there.
    if (parent == p) break;
    p = parent;
  }
  if (p.empty()) p = ".";
  // Creating an entry in a folder needs both write and search permission.
  return fs::is_directory(p, ec) && ::access(p.c_str(), W_OK | X_OK) == 0;
}

fs::path ExecutablePath() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

fs::path ExecutableFolder() { return ExecutablePath().parent_path(); }

bool ProcessorSupported() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("mmx") && __builtin_cpu_supports("sse2");
#else
  return true;
#endif
}

}  // namespace kel::platform

// Fuzz target: game names as scripts and saves give them. NormalizeGamePath
// leaves no single-byte "/" and no leading "\" (it is not idempotent: two
// slashes become two backslashes, on purpose); the disk lookup, on the name
// as given and normalized, finds nothing outside its root and nothing
// through a "." or ".." component, and the game's lookup resolves only safe
// names, whatever the bytes (NUL, lead bytes before separators, names that
// are not CP932). The root holds folders whose names are a lone lead byte,
// so that such a byte followed by "/" reaches the disk.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/disk_file_system.h"
#include "storage/game_files.h"
#include "text/cp932.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
  static const fs::path root = [] {
    const fs::path base =
        fs::temp_directory_path() / ("kel-fuzz-game-path-" + std::to_string(::getpid()));
    for (const char* dir : {"root/Sub/Deeper", "root/\x81", "root/..\x81", "root/Sub/\x81"})
      fs::create_directories(base / dir);
    for (const char* file : {"outside.txt", "root/a.txt", "root/Sub/b.txt", "root/Sub/Deeper/c.txt",
                             "root/\x81/d.txt"})
      std::ofstream(base / file) << "x";
    return fs::canonical(base / "root");
  }();
  return root;
}

// Whether a found file lies below the root, reached without "." or "..".
bool Inside(const fs::path& found) {
  const fs::path rel = found.lexically_relative(Root());
  if (rel.empty()) return false;
  for (const auto& part : rel)
    if (part == "." || part == ".." || part.empty()) return false;
  const std::string canon = fs::weakly_canonical(found).string();
  return canon.rfind(Root().string() + "/", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::string n = kel::NormalizeGamePath(name);
  if (!n.empty() && n[0] == '\\') __builtin_trap();
  for (size_t i = 0; i < n.size(); i += kel::text::CharLength(n, i))
    if (kel::text::CharLength(n, i) == 1 && n[i] == '/') __builtin_trap();
  static kel::platform::DiskFileSystem disk;
  for (std::string_view asked : {name, std::string_view(n)}) {
    if (auto found = disk.FindFile(Root(), asked); found && !Inside(*found)) __builtin_trap();
    if (auto found = disk.FindFolder(Root(), asked); found && !Inside(*found)) __builtin_trap();
  }
  // The lookup of the game: a name it resolves is safe, and reads from
  // inside the root.
  static kel::GameFiles& files = *[] {
    auto* f = new kel::GameFiles(disk);
    f->SetEngineFolder(Root());
    f->SetLooseScripts(true);
    return f;
  }();
  const std::string resolved = files.Resolve(name);
  if (!resolved.empty() && (!kel::IsSafeRelativeName(resolved) || !files.Open(name)))
    __builtin_trap();
  return 0;
}

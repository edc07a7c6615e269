// Fuzz target: the mount file and the mounting of packs with their indexes,
// as a game folder on disk or a medium gives them, then reading every member
// through the game's lookup. The input is a mount.dat, a pack and its index,
// each preceded by its length (two bytes for the mount file, four for the
// others); the pack lies in the data folder as data0 and on a medium as
// Data1 (in the folder the mount file names), so both the local and the
// media path mount it. Nothing may crash or read outside the bytes; every
// failure is a return value or a logged read error, never an escape.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "storage/file_pack.h"
#include "storage/game_files.h"
#include "text/cp932.h"

namespace fs = std::filesystem;

namespace {

// Files in memory, found as the disk finds game names (components joined
// with "/", ASCII case folded). Nothing can be written.
class MemoryFileSystem final : public kel::platform::FileSystem {
 public:
  void Put(const fs::path& path, std::string bytes) { files_[Key(path.string())] = std::move(bytes); }
  // A file by its game name below root (nothing when the name has none).
  void Put(const fs::path& root, std::string_view name, std::string bytes) {
    if (auto p = Join(root, name)) Put(*p, std::move(bytes));
  }

  std::optional<fs::path> FindFile(const fs::path& root, std::string_view name) override {
    auto p = Join(root, name);
    if (!p || !files_.count(Key(p->string()))) return std::nullopt;
    return p;
  }
  std::optional<fs::path> FindFolder(const fs::path& root, std::string_view name) override {
    auto p = Join(root, name);
    if (!p) return std::nullopt;
    const std::string prefix = Key(p->string()) + "/";
    auto it = files_.lower_bound(prefix);
    if (it == files_.end() || it->first.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return p;
  }
  bool ReadFile(const fs::path& path, std::vector<uint8_t>& out) override {
    auto it = files_.find(Key(path.string()));
    if (it == files_.end()) return false;
    out.assign(it->second.begin(), it->second.end());
    return true;
  }
  std::unique_ptr<kel::platform::ReadableFile> OpenForReading(const fs::path& path) override {
    auto it = files_.find(Key(path.string()));
    if (it == files_.end()) return nullptr;
    return std::make_unique<Readable>(it->second);
  }
  bool WriteFileAtomic(const fs::path&, std::span<const uint8_t>) override { return false; }
  std::unique_ptr<kel::platform::AtomicFileWriter> BeginAtomicWrite(const fs::path&,
                                                                    bool) override {
    return nullptr;
  }
  bool AppendToFile(const fs::path&, std::span<const uint8_t>, bool) override { return false; }
  bool RemoveFile(const fs::path&) override { return false; }
  bool MakeFolder(const fs::path&) override { return false; }
  std::vector<fs::path> OpticalMediaRoots() override { return {"/media/cd"}; }

 private:
  class Readable final : public kel::platform::ReadableFile {
   public:
    explicit Readable(const std::string& bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(uint64_t offset, void* dst, size_t n) override {
      if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
      if (n > 0) std::memcpy(dst, bytes_.data() + offset, n);  // a member may be empty
      return true;
    }

   private:
    const std::string& bytes_;
  };

  // Backslashes (of a medium's folder, and trail bytes alike) count as "/".
  static std::string Key(std::string s) {
    for (char& c : s)
      if (c == '\\') c = '/';
    return kel::text::LowerAscii(s);
  }
  // root/name with "\" as "/"; none for "." and ".." parts, as the disk does.
  static std::optional<fs::path> Join(const fs::path& root, std::string_view name) {
    fs::path p = root;
    std::string part;
    auto flush = [&] {
      if (part == "." || part == "..") return false;
      if (!part.empty()) p /= part;
      part.clear();
      return true;
    };
    for (size_t i = 0; i < name.size(); i += kel::text::CharLength(name, i)) {
      if (kel::text::CharLength(name, i) == 1 && (name[i] == '\\' || name[i] == '/')) {
        if (!flush()) return std::nullopt;
      } else {
        part.append(name.substr(i, kel::text::CharLength(name, i)));
      }
    }
    if (!flush() || p == root) return std::nullopt;
    return p;
  }

  std::map<std::string, std::string> files_;
};

// The next piece of the input: a little-endian length of width bytes, then
// that many bytes (or what is left).
std::string Take(const uint8_t*& data, size_t& size, int width) {
  uint32_t n = 0;
  for (int i = 0; i < width && size > 0; ++i, ++data, --size) n |= uint32_t{*data} << (8 * i);
  n = static_cast<uint32_t>(std::min<size_t>(n, size));
  std::string piece(reinterpret_cast<const char*>(data), n);
  data += n;
  size -= n;
  return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string mount = Take(data, size, 2);
  const std::string pack = Take(data, size, 4);
  const std::string index = Take(data, size, 4);
  MemoryFileSystem disk;
  disk.Put("/game/GameData/mount.dat", mount);
  disk.Put("/game/GameData/data0.pack", pack);
  if (!index.empty()) disk.Put("/game/GameData/data0.hash", index);
  // The medium, in the folder the mount file names when it names one.
  std::string folder;
  if (auto at = mount.find("mount="); at != std::string::npos)
    folder = mount.substr(at + 6, mount.find_first_of("\r\n", at) - at - 6);
  disk.Put("/media/cd", folder + "Data1.pack", pack);

  kel::GameFiles files(disk);
  files.SetEngineFolder("/game");
  files.CheckMountFile("GameData\\");
  if (!files.MountPacks("GameData\\")) return 0;
  files.SetPackVerify(true);
  files.SetOnPackError([](const std::string&) {});
  // Every member by the name its pack gives it, and a few names that are not there.
  std::vector<std::string> names = {"startup.s", "system\\etc\\game.dat", "", "\\", ".."};
  try {
    kel::TFilePack direct(disk, "/game/GameData/data0.pack", true);
    for (size_t i = 0; i < direct.Count() && i < 64; ++i) names.push_back(direct.Name(i));
  } catch (const std::exception&) {
  }
  for (const std::string& n : names) {
    const std::string resolved = files.Resolve(n);
    if (!resolved.empty() && !kel::IsSafeRelativeName(resolved)) __builtin_trap();
    (void)files.Open(n);
  }
  files.UnmountPacks();
  return 0;
}

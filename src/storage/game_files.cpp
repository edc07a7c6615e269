#include "storage/game_files.h"

#include <memory>

#include "platform/file_system.h"
#include "storage/file_pack.h"
#include "storage/key_value.h"
#include "text/cp932.h"

namespace kel {

namespace {

constexpr int kSlots = 16;

struct GameFileState {
  std::filesystem::path engineFolder = ".";
  bool looseScripts = false;
  std::filesystem::path dataFolder;   // absolute disk path of the data folder
  std::filesystem::path mediaFolder;  // where a media pack was last found
  std::array<std::unique_ptr<THashFilePack>, kSlots> local;
  std::array<std::unique_ptr<THashFilePack>, kSlots> media;
  std::array<std::string, kSearchFolderCount> search = InitialSearch();
  std::vector<std::filesystem::path> mediaFolders;
  std::function<void(const std::string&)> onFileLoaded;
  std::function<void(const std::string&)> onPackError;

  static std::array<std::string, kSearchFolderCount> InitialSearch() {
    std::array<std::string, kSearchFolderCount> s;
    s[kSearchFolderCount - 1] = "root";
    return s;
  }
};

GameFileState& State() {
  static GameFileState s;
  return s;
}

platform::FileSystem& Disk() { return platform::DiskFileSystem(); }

std::string DecimalName(const char* prefix, int n, const char* ext) {
  return std::string(prefix) + std::to_string(n) + ext;
}

bool IsScriptName(std::string_view name) { return text::EndsWithNoCase(name, ".s"); }

// A name from a script or a save never reaches outside the game folder: no
// drive letter, no "." or ".." component. (Leading separators are already
// gone after NormalizeGamePath, so the name is relative.)
bool IsSafeRelativeName(std::string_view n) {
  if (n.empty()) return false;
  if (n.size() >= 2 && n[1] == ':') return false;
  size_t start = 0;
  for (size_t i = 0; i <= n.size(); ++i) {
    if (i < n.size() && text::CharLength(n, i) == 2) {
      ++i;
      continue;
    }
    if (i == n.size() || n[i] == '\\' || n[i] == '/') {
      std::string_view part = n.substr(start, i - start);
      if (part == ".." || part == ".") return false;
      start = i + 1;
    }
  }
  return true;
}

std::optional<std::filesystem::path> FindLoose(std::string_view n) {
  if (!IsSafeRelativeName(n)) return std::nullopt;
  return Disk().FindFile(State().engineFolder, n);
}

bool LooseAllowed(std::string_view n) { return !IsScriptName(n) || State().looseScripts; }

void NotifyLoaded(const std::string& r) {
  if (State().onFileLoaded) State().onFileLoaded(text::LowerAscii(r));
}


// The pack "<prefix><n>.pack" below folder (a disk path) with its index
// "<prefix><n>.hash" when there is one (either found in any case); its
// checksum failures go to OnPackError.
std::unique_ptr<THashFilePack> OpenPack(const std::filesystem::path& folder, const char* prefix,
                                        int n, bool keepOpen) {
  auto pack = std::make_unique<THashFilePack>(
      Disk().FindFile(folder, DecimalName(prefix, n, ".hash")),
      Disk().FindFile(folder, DecimalName(prefix, n, ".pack")), keepOpen);
  if (pack->Pack()) {
    pack->Pack()->OnChecksumError = [](const std::string& name) {
      if (State().onPackError) State().onPackError(name);
    };
  }
  return pack;
}

std::optional<KeyValueList> ReadMountFile(const std::filesystem::path& dataFolder) {
  auto file = Disk().FindFile(dataFolder, "mount.dat");
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (!Disk().ReadFile(*file, bytes)) return std::nullopt;
  return KeyValueList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool MarkedForMedia(const KeyValueList& mount, int n) {
  auto v = mount.Get(std::to_string(n));
  return v && text::EqualsNoCase(*v, "TRUE");
}

std::optional<std::filesystem::path> DataFolderPath(std::string_view dataFolder) {
  std::string n = NormalizeGamePath(dataFolder);
  while (!n.empty() && n.back() == '\\') n.pop_back();
  if (n.empty()) return State().engineFolder;
  if (!IsSafeRelativeName(n)) return std::nullopt;
  return Disk().FindFolder(State().engineFolder, n);
}

template <typename F>
void ForEachMounted(F&& f) {
  for (auto* slots : {&State().local, &State().media})
    for (int n = kSlots - 1; n >= 0; --n)
      if ((*slots)[n] && !f(*(*slots)[n])) return;
}

}  // namespace

std::string NormalizeGamePath(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (text::IsLeadByte(c)) {
      out += c;
      if (i + 1 < name.size()) out += name[++i];
      continue;
    }
    if (c == '/') c = '\\';
    if (c == '\\') {
      if (out.empty()) continue;
      out += c;
      if (i + 1 < name.size() && name[i + 1] == '\\') ++i;
      continue;
    }
    out += c;
  }
  return out;
}

std::string ResolveGameFile(std::string_view name) {
  std::string n = NormalizeGamePath(name);
  if (!IsSafeRelativeName(n)) return {};
  if (LooseAllowed(n) && FindLoose(n)) return n;
  std::string found;
  ForEachMounted([&](THashFilePack& pack) {
    for (const std::string& slot : State().search) {
      if (slot.empty()) continue;
      std::string candidate = (slot == "root" ? std::string() : slot) + n;
      if (pack.Exists(candidate)) {
        found = std::move(candidate);
        return false;
      }
    }
    return true;
  });
  return found;
}

std::optional<MemoryStream> OpenGameFile(std::string_view name) {
  std::string r = ResolveGameFile(name);
  if (r.empty()) return std::nullopt;
  if (LooseAllowed(r)) {
    if (auto path = FindLoose(r)) {
      std::vector<uint8_t> bytes;
      if (Disk().ReadFile(*path, bytes)) {
        NotifyLoaded(r);
        return MemoryStream(std::move(bytes));
      }
    }
  }
  std::optional<MemoryStream> result;
  ForEachMounted([&](THashFilePack& pack) {
    if (!pack.Exists(r)) return true;
    NotifyLoaded(r);
    result = pack.Read(r);
    return false;
  });
  return result;
}

void SetEngineFolder(const std::filesystem::path& folder) { State().engineFolder = folder; }
const std::filesystem::path& EngineFolder() { return State().engineFolder; }
void SetLooseScripts(bool on) { State().looseScripts = on; }
bool LooseScripts() { return State().looseScripts; }

void SetMediaFolders(std::vector<std::filesystem::path> folders) {
  State().mediaFolders = std::move(folders);
}

std::optional<std::filesystem::path> FindOnCdDrives(std::string_view relativePath) {
  std::string rel = NormalizeGamePath(relativePath);
  if (!IsSafeRelativeName(rel)) return std::nullopt;
  std::vector<std::filesystem::path> roots = Disk().OpticalMediaRoots();
  roots.insert(roots.end(), State().mediaFolders.begin(), State().mediaFolders.end());
  for (const auto& root : roots)
    if (auto p = Disk().FindFile(root, rel)) return p;
  return std::nullopt;
}

int CheckMountFile(std::string_view dataFolder) {
  auto folder = DataFolderPath(dataFolder);
  if (!folder) return kMountNoFile;
  auto mount = ReadMountFile(*folder);
  if (!mount) return kMountNoFile;
  const std::string prefix = mount->Get("mount").value_or("");
  for (int n = 0; n < kSlots; ++n) {
    if (Disk().FindFile(*folder, DecimalName("data", n, ".pack")) || !MarkedForMedia(*mount, n))
      continue;
    if (!FindOnCdDrives(prefix + DecimalName("data", n, ".pack")))
      return prefix.empty() ? kMountMissingMedia : kMountMissingMediaInFolder;
  }
  return kMountOk;
}

bool MountPacks(std::string_view dataFolder) {
  auto& s = State();
  UnmountPacks();
  s.mediaFolder.clear();
  auto folder = DataFolderPath(dataFolder);
  if (!folder) return false;
  std::error_code ec;
  s.dataFolder = std::filesystem::absolute(*folder, ec);
  bool any = false;
  try {
    for (int n = 0; n < kSlots; ++n) {
      if (!Disk().FindFile(*folder, DecimalName("data", n, ".pack"))) continue;
      s.local[n] = OpenPack(*folder, "data", n, true);
      any = true;
    }
    if (auto mount = ReadMountFile(*folder)) {
      const std::string prefix = mount->Get("mount").value_or("");
      for (int n = 0; n < kSlots; ++n) {
        if (!MarkedForMedia(*mount, n) || s.local[n]) continue;
        auto p = FindOnCdDrives(prefix + DecimalName("Data", n, ".pack"));
        if (!p) continue;
        s.mediaFolder = p->parent_path();
        s.media[n] = OpenPack(s.mediaFolder, "Data", n, false);
        any = true;
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  SetPackVerify(false);
  return any;
}

void UnmountPacks() {
  for (auto& p : State().local) p.reset();
  for (auto& p : State().media) p.reset();
}

void SetPackVerify(bool on) {
  ForEachMounted([&](THashFilePack& pack) {
    if (pack.Pack()) pack.Pack()->Verify = on;
    return true;
  });
}

int MountedPackCount() {
  int n = 0;
  ForEachMounted([&](THashFilePack&) {
    ++n;
    return true;
  });
  return n;
}

void ResetSearchFolders() { State().search = GameFileState::InitialSearch(); }

bool SetSearchFolder(int slot, std::string_view folder) {
  if (slot < 0 || slot >= kSearchFolderCount - 1) return false;
  State().search[slot] = std::string(folder);
  return true;
}

bool AddSearchFolder(std::string_view folder) {
  auto& slots = State().search;
  // "root" is slot 15's own entry: finding it there is success, and it is not
  // stored again (slot 15 is never overwritten).
  for (int i = 0; i < kSearchFolderCount; ++i)
    if (!slots[i].empty() && text::EqualsNoCase(slots[i], folder)) {
      if (i < kSearchFolderCount - 1) slots[i] = std::string(folder);
      return true;
    }
  for (int i = 0; i < kSearchFolderCount - 1; ++i)
    if (slots[i].empty()) {
      slots[i] = std::string(folder);
      return true;
    }
  return false;
}

bool RemoveSearchFolder(std::string_view folder) {
  auto& slots = State().search;
  for (int i = 0; i < kSearchFolderCount - 1; ++i)
    if (!slots[i].empty() && text::EqualsNoCase(slots[i], folder)) {
      slots[i].clear();
      return true;
    }
  return false;
}

const std::array<std::string, kSearchFolderCount>& SearchFolders() { return State().search; }

void RestoreSearchFolders(const std::array<std::string, kSearchFolderCount>& slots) {
  State().search = slots;
}

void SetOnFileLoaded(std::function<void(const std::string&)> hook) {
  State().onFileLoaded = std::move(hook);
}

void SetOnPackError(std::function<void(const std::string&)> hook) {
  State().onPackError = std::move(hook);
}

}  // namespace kel

/*
 * Turns a game name into bytes and manages where they come from. A name is normalized and checked
 * for safety, then looked up among the loose files and, failing that, in the mounted packs
 * combined with the search folders. Mounting fills the shared priority set with local packs above
 * media packs, and the lookup reads that set through the current search slots. The engine folder
 * has to be set before packs can be mounted from disk, because data folders are found below it.
 */
#include "storage/game_files.h"

#include "storage/file_pack.h"
#include "storage/key_value.h"
#include "text/cp932.h"

namespace kel {

namespace {

std::string DecimalName(const char* prefix, int n, const char* ext) {
  return std::string(prefix) + std::to_string(n) + ext;
}

bool IsScriptName(std::string_view name) { return text::EndsWithNoCase(name, ".s"); }

// "root" sits in the last slot, so a folder added in slots 0-14 is tried before the plain name.
std::array<std::string, kSearchFolderCount> InitialSearch() {
  std::array<std::string, kSearchFolderCount> s;
  s[kSearchFolderCount - 1] = "root";
  return s;
}

// The value is compared untrimmed, so "3=true" marks pack 3 while "3= TRUE" does not.
bool MarkedForMedia(const KeyValueList& mount, int n) {
  auto v = mount.Get(std::to_string(n));
  return v && text::EqualsNoCase(*v, "TRUE");
}

// A missing and an unreadable mount.dat give the same empty result. The list copies its lines, so
// the byte buffer may go away on return.
std::optional<KeyValueList> ReadMountFile(platform::FileSystem& fs,
                                          const std::filesystem::path& dataFolder) {
  auto file = fs.FindFile(dataFolder, "mount.dat");
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (!fs.ReadFile(*file, bytes)) return std::nullopt;
  return KeyValueList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

std::string NormalizeGamePath(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // The second byte of a CP932 character can have the value of a backslash. Copying the pair
    // whole keeps it from being taken for a separator.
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

// Leading separators are already gone after NormalizeGamePath, so the name is
// relative; what is left to refuse is a drive letter and "." or "..".
bool IsSafeRelativeName(std::string_view n) {
  if (n.empty()) return false;
  if (n.size() >= 2 && n[1] == ':') return false;
  size_t start = 0;
  // The loop runs one step past the last character so that the final component is checked too: in
  // "a\.." the part from 2 to 4 is tested when i is 4.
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

GameFiles::GameFiles(platform::FileSystem& fs) : fs_(fs), search_(InitialSearch()) {}

GameFiles::~GameFiles() = default;

// Expects a normalized name. A true result also means loose_ is not null, which Resolve and Open
// rely on when they dereference it.
bool GameFiles::LooseAllowed(std::string_view n) const {
  return loose_ && (!IsScriptName(n) || looseScripts_);
}

void GameFiles::NotifyLoaded(const std::string& r) {
  if (onFileLoaded_) onFileLoaded_(text::LowerAscii(r));
}

// A loose file is looked up by the plain normalized name, without search folders. An empty string
// means refused or not found.
std::string GameFiles::Resolve(std::string_view name) {
  std::string n = NormalizeGamePath(name);
  if (!IsSafeRelativeName(n)) return {};
  if (LooseAllowed(n) && loose_->Exists(n)) return n;
  // Every pack is tried with the search folders in slot order; "root" stands
  // for the name as it is.
  std::array<std::string_view, kSearchFolderCount> prefixes;
  size_t count = 0;
  // The prefixes are views into search_, so the slots must not change until Locate returns.
  for (const std::string& slot : search_)
    if (!slot.empty()) prefixes[count++] = slot == "root" ? std::string_view() : slot;
  return packs_.Locate(n, std::span(prefixes.data(), count)).value_or(std::string());
}

GameFileRead GameFiles::Open(std::string_view name, uint64_t maxBytes) {
  std::string r = Resolve(name);
  if (r.empty()) return {};
  if (LooseAllowed(r)) {
    GameFileRead loose = loose_->Open(r, maxBytes);
    // A loose file that exists but fails to read ends the search here; the packs are not tried as
    // a substitute.
    if (loose.failed()) return loose;
    if (loose) {
      NotifyLoaded(r);
      return loose;
    }
  }
  Archive* pack = packs_.Find(r);
  if (!pack) return {};
  // The hook runs before the pack read, so it is also called for a member whose read then fails.
  NotifyLoaded(r);
  return pack->Open(r, maxBytes);
}

// This replaces whatever SetLooseArchive installed, so a custom loose archive has to be set after
// the engine folder. Packs already mounted stay as they are.
void GameFiles::SetEngineFolder(const std::filesystem::path& folder) {
  engineFolder_ = folder;
  loose_ = folder.empty() ? nullptr : std::make_unique<LooseFolderArchive>(fs_, folder);
}

void GameFiles::SetLooseArchive(std::unique_ptr<Archive> archive) { loose_ = std::move(archive); }

void GameFiles::SetMediaFolders(std::vector<std::filesystem::path> folders) {
  mediaFolders_ = std::move(folders);
}

// Optical media come before the player's media folders, and the first root holding the file wins.
std::optional<std::filesystem::path> GameFiles::FindOnCdDrives(std::string_view relativePath) {
  std::string rel = NormalizeGamePath(relativePath);
  if (!IsSafeRelativeName(rel)) return std::nullopt;
  std::vector<std::filesystem::path> roots = fs_.OpticalMediaRoots();
  roots.insert(roots.end(), mediaFolders_.begin(), mediaFolders_.end());
  for (const auto& root : roots)
    if (auto p = fs_.FindFile(root, rel)) return p;
  return std::nullopt;
}

std::optional<std::filesystem::path> GameFiles::DataFolderPath(std::string_view dataFolder) {
  if (engineFolder_.empty()) return std::nullopt;
  std::string n = NormalizeGamePath(dataFolder);
  while (!n.empty() && n.back() == '\\') n.pop_back();
  // "\" or an empty name means the engine folder itself. This has to come before the safety check,
  // which refuses empty names.
  if (n.empty()) return engineFolder_;
  if (!IsSafeRelativeName(n)) return std::nullopt;
  return fs_.FindFolder(engineFolder_, n);
}

// The pack "<prefix><n>.pack" below folder (a disk path) with its index
// "<prefix><n>.hash" when there is one (either found in any case); its
// checksum failures go to OnPackError.
std::unique_ptr<Archive> GameFiles::OpenPack(const std::filesystem::path& folder,
                                             const char* prefix, int n, bool keepOpen) {
  auto pack = std::make_unique<THashFilePack>(fs_, fs_.FindFile(folder, DecimalName(prefix, n, ".hash")),
                                              fs_.FindFile(folder, DecimalName(prefix, n, ".pack")),
                                              keepOpen);
  if (pack->Pack()) {
    // onPackError_ is read when the failure happens, so a hook set after mounting still applies.
    // The lambda holds this, so the archive must not outlive the GameFiles object.
    pack->Pack()->OnChecksumError = [this](const std::string& member) {
      if (onPackError_) onPackError_(member);
    };
  }
  return std::make_unique<PackArchive>(std::move(pack));
}

// Opens no pack; the first marked pack found neither locally nor on media decides the result. The
// mount value is joined to the file name unchanged: with "mount=Disc\" and "3=TRUE" it looks for
// "Disc\data3.pack", so the value needs its own trailing separator.
int GameFiles::CheckMountFile(std::string_view dataFolder) {
  auto folder = DataFolderPath(dataFolder);
  if (!folder) return kMountNoFile;
  auto mount = ReadMountFile(fs_, *folder);
  if (!mount) return kMountNoFile;
  const std::string prefix = mount->Get("mount").value_or("");
  for (int n = 0; n < kPackSlots; ++n) {
    if (fs_.FindFile(*folder, DecimalName("data", n, ".pack")) || !MarkedForMedia(*mount, n))
      continue;
    if (!FindOnCdDrives(prefix + DecimalName("data", n, ".pack")))
      return prefix.empty() ? kMountMissingMedia : kMountMissingMediaInFolder;
  }
  return kMountOk;
}

// Old packs are dropped first, so a data folder that cannot be found leaves nothing mounted.
bool GameFiles::MountPacks(std::string_view dataFolder) {
  UnmountPacks();
  auto folder = DataFolderPath(dataFolder);
  if (!folder) return false;
  bool any = false;
  std::array<bool, kPackSlots> local{};
  try {
    for (int n = 0; n < kPackSlots; ++n) {
      if (!fs_.FindFile(*folder, DecimalName("data", n, ".pack"))) continue;
      // Local pack 0 gets priority 16 and media pack 15 gets 15, so a local pack outranks the
      // media packs whatever their numbers. OpenPack may throw, in which case Put is not reached.
      packs_.Put(kPackSlots + n, OpenPack(*folder, "data", n, true));
      local[n] = any = true;
    }
    if (auto mount = ReadMountFile(fs_, *folder)) {
      const std::string prefix = mount->Get("mount").value_or("");
      for (int n = 0; n < kPackSlots; ++n) {
        if (!MarkedForMedia(*mount, n) || local[n]) continue;
        auto p = FindOnCdDrives(prefix + DecimalName("Data", n, ".pack"));
        if (!p) continue;
        // The mount prefix can name a subfolder, so the index is looked for beside the pack that
        // was found, not in the media root.
        packs_.Put(n, OpenPack(p->parent_path(), "Data", n, false));
        any = true;
      }
    }
  } catch (const std::exception&) {
    // Packs put before the failing one remain mounted although the result is false.
    return false;
  }
  // A completed mount ends with verification off, so a caller wanting checksums has to call
  // SetPackVerify(true) afterwards.
  SetPackVerify(false);
  return any;
}

// Shares the priorities of the local packs. With a slot out of range the archive is destroyed and
// nothing changes.
void GameFiles::MountArchive(int slot, std::unique_ptr<Archive> archive) {
  if (slot < 0 || slot >= kPackSlots) return;
  packs_.Put(kPackSlots + slot, std::move(archive));
}

void GameFiles::UnmountPacks() { packs_.Clear(); }

void GameFiles::SetPackVerify(bool on) { packs_.SetVerify(on); }

int GameFiles::MountedPackCount() const { return packs_.Count(); }

void GameFiles::ResetSearchFolders() { search_ = InitialSearch(); }

// An empty folder frees the slot. Duplicates of other slots are not looked for here, unlike in
// AddSearchFolder.
bool GameFiles::SetSearchFolder(int slot, std::string_view folder) {
  if (slot < 0 || slot >= kSearchFolderCount - 1) return false;
  search_[slot] = std::string(folder);
  return true;
}

bool GameFiles::AddSearchFolder(std::string_view folder) {
  // "root" is slot 15's own entry: finding it there is success, and it is not
  // stored again (slot 15 is never overwritten).
  for (int i = 0; i < kSearchFolderCount; ++i)
    if (!search_[i].empty() && text::EqualsNoCase(search_[i], folder)) {
      // The folder keeps its slot, and so its place in the search order, but takes the new
      // spelling: adding "LANG" over "Lang" stores "LANG".
      if (i < kSearchFolderCount - 1) search_[i] = std::string(folder);
      return true;
    }
  for (int i = 0; i < kSearchFolderCount - 1; ++i)
    if (search_[i].empty()) {
      search_[i] = std::string(folder);
      return true;
    }
  return false;
}

// Slot 15 is left out, so "root" cannot be removed. The freed slot stays as a gap, which the next
// new folder fills if it is the lowest one.
bool GameFiles::RemoveSearchFolder(std::string_view folder) {
  for (int i = 0; i < kSearchFolderCount - 1; ++i)
    if (!search_[i].empty() && text::EqualsNoCase(search_[i], folder)) {
      search_[i].clear();
      return true;
    }
  return false;
}

void GameFiles::RestoreSearchFolders(const std::array<std::string, kSearchFolderCount>& slots) {
  search_ = slots;
}

void GameFiles::SetOnFileLoaded(std::function<void(const std::string&)> hook) {
  onFileLoaded_ = std::move(hook);
}

void GameFiles::SetOnPackError(std::function<void(const std::string&)> hook) {
  onPackError_ = std::move(hook);
}

}  // namespace kel

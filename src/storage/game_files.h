// The one way to open a game file by its relative name ("System\etc\Game.dat"):
// loose files in the engine's folder, then the mounted packs (16 local packs
// "GameData\data<n>.pack", then 16 media packs found on mounted optical media
// or in media folders the player names), each pack tried with every search
// folder. One GameFiles per engine (its storage context owns it); everything
// runs on the main thread.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "storage/archive.h"

namespace kel {

// '/' becomes '\', leading separators vanish, doubled backslashes become one;
// double-byte characters are copied whole (a lead byte at the very end is
// copied alone). Case is left alone.
std::string NormalizeGamePath(std::string_view name);

// A normalized name that stays inside the game folder: not empty, no drive
// letter, no "." or ".." component.
bool IsSafeRelativeName(std::string_view normalized);

enum MountStatus {
  kMountOk = 0,             // every pack available
  kMountNoFile = 1,         // no mount.dat in the data folder
  kMountMissingMedia = 2,   // a "TRUE" pack is neither installed nor on any medium
  kMountMissingMediaInFolder = 3,  // the same, with a non-empty mount folder
};

inline constexpr int kSearchFolderCount = 16;
inline constexpr int kPackSlots = 16;

class GameFiles {
 public:
  explicit GameFiles(platform::FileSystem& fs);
  ~GameFiles();
  GameFiles(const GameFiles&) = delete;
  GameFiles& operator=(const GameFiles&) = delete;

  platform::FileSystem& FileSystem() { return fs_; }

  // The name under which the file will be read, or empty when no source has
  // it or the name would reach outside the game folder (an absolute path, a
  // drive letter, a "." or ".." component).
  std::string Resolve(std::string_view name);

  // The whole file positioned at 0, or none when no source has it. Script
  // files (".s") come only from packs unless loose scripts are allowed. A
  // member that fails to read gives none with the error
  // "パッケージからの読み込みに失敗しました:" + name; one that fails its
  // checksum (verification on) reaches OnPackError and reads as none. A file
  // holding more than maxBytes (see kMaxGameFileBytes, kMaxTextFileBytes) is
  // not read: none with "ファイルが大きすぎます:" + name.
  GameFileRead Open(std::string_view name, uint64_t maxBytes = kMaxGameFileBytes);

  // The engine's folder (the game folder); loose files are looked for below
  // it, and data folders are named relative to it. Without one (the default)
  // there are no loose files and nothing to mount from disk.
  void SetEngineFolder(const std::filesystem::path& folder);
  const std::filesystem::path& EngineFolder() const { return engineFolder_; }
  // Loose files from another source than the engine's folder (an in-memory
  // archive in tests); null: none.
  void SetLooseArchive(std::unique_ptr<Archive> archive);

  // Development: script files (".s") are read as loose files too.
  void SetLooseScripts(bool on) { looseScripts_ = on; }
  bool LooseScripts() const { return looseScripts_; }

  // --- Mounting ---------------------------------------------------------

  // dataFolder is a game name relative to the engine's folder, with its
  // trailing backslash ("GameData\").
  int CheckMountFile(std::string_view dataFolder);
  // Opens all packs; true when at least one was opened. A pack whose index or
  // directory cannot be loaded leaves its slot empty and gives false at once.
  bool MountPacks(std::string_view dataFolder);
  // Mounts an archive in local pack slot 0-15 (a higher slot is searched
  // first), replacing what was there.
  void MountArchive(int slot, std::unique_ptr<Archive> archive);
  void UnmountPacks();
  // Checksum verification on every mounted pack.
  void SetPackVerify(bool on);
  // The number of mounted packs (local and media).
  int MountedPackCount() const;

  // Folders to search for media packs besides mounted optical media (the
  // player's "MediaFolder[n]" settings), as disk paths.
  void SetMediaFolders(std::vector<std::filesystem::path> folders);
  // The first optical medium or media folder holding relativePath (a game
  // name); empty when none does.
  std::optional<std::filesystem::path> FindOnCdDrives(std::string_view relativePath);

  // --- Search folders -----------------------------------------------------

  void ResetSearchFolders();                                // slots 0-14 empty, 15 "root"
  bool SetSearchFolder(int slot, std::string_view folder);  // slots 0-14 only
  bool AddSearchFolder(std::string_view folder);
  bool RemoveSearchFolder(std::string_view folder);
  // All 16 slots in slot order (saved with every save slot), and their restore.
  const std::array<std::string, kSearchFolderCount>& SearchFolders() const { return search_; }
  void RestoreSearchFolders(const std::array<std::string, kSearchFolderCount>& slots);

  // --- Hooks ----------------------------------------------------------------

  // Called with the lower-cased resolved name after each successful
  // resolution that Open reads; an empty function removes the hook.
  void SetOnFileLoaded(std::function<void(const std::string& lowerName)> hook);
  // Called with a member name when a mounted pack member fails its checksum.
  void SetOnPackError(std::function<void(const std::string& memberName)> hook);

 private:
  std::unique_ptr<Archive> OpenPack(const std::filesystem::path& folder, const char* prefix,
                                    int n, bool keepOpen);
  std::optional<std::filesystem::path> DataFolderPath(std::string_view dataFolder);
  bool LooseAllowed(std::string_view name) const;
  void NotifyLoaded(const std::string& resolved);

  platform::FileSystem& fs_;
  std::filesystem::path engineFolder_;
  std::unique_ptr<Archive> loose_;
  bool looseScripts_ = false;
  // Local pack n at priority kPackSlots + n, media pack n at priority n.
  PrioritySetArchive packs_;
  std::vector<std::filesystem::path> mediaFolders_;
  std::array<std::string, kSearchFolderCount> search_;
  std::function<void(const std::string&)> onFileLoaded_;
  std::function<void(const std::string&)> onPackError_;
};

}  // namespace kel

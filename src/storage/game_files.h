// The one way to open a game file by its relative name ("System\etc\Game.dat"):
// loose files in the engine's folder, then the mounted packs (16 local packs
// "GameData\data<n>.pack", then 16 media packs found on mounted optical media
// or in media folders the player names). One instance per process, as free
// functions over module state; everything runs on the main thread.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/memory_stream.h"

namespace kel {

// '/' becomes '\', leading separators vanish, doubled backslashes become one;
// double-byte characters are copied whole (a lead byte at the very end is
// copied alone). Case is left alone.
std::string NormalizeGamePath(std::string_view name);

// The name under which the file will be read, or empty when no source has it
// or the name would reach outside the game folder (an absolute path, a drive
// letter, a "." or ".." component).
std::string ResolveGameFile(std::string_view name);

// The whole file positioned at 0, or none when no source has it. Script files
// (".s") come only from packs unless loose scripts are allowed. A member that
// fails to read raises StorageError ("パッケージからの読み込みに失敗しました:" +
// name); one that fails its checksum (verification on) reaches OnPackError
// and reads as none.
std::optional<MemoryStream> OpenGameFile(std::string_view name);

// The engine's folder (the game folder); loose files are looked for below it,
// and data folders are named relative to it.
void SetEngineFolder(const std::filesystem::path& folder);
const std::filesystem::path& EngineFolder();

// Development: script files (".s") are read as loose files too.
void SetLooseScripts(bool on);
bool LooseScripts();

// --- Mounting -----------------------------------------------------------

enum MountStatus {
  kMountOk = 0,             // every pack available
  kMountNoFile = 1,         // no mount.dat in the data folder
  kMountMissingMedia = 2,   // a "TRUE" pack is neither installed nor on any medium
  kMountMissingMediaInFolder = 3,  // the same, with a non-empty mount folder
};

// dataFolder is a game name relative to the engine's folder, with its
// trailing backslash ("GameData\").
int CheckMountFile(std::string_view dataFolder);
// Opens all packs; true when at least one was opened. A pack whose index or
// directory cannot be loaded leaves its slot empty and gives false at once.
bool MountPacks(std::string_view dataFolder);
void UnmountPacks();
// Checksum verification on every mounted pack.
void SetPackVerify(bool on);
// The number of mounted packs (local and media).
int MountedPackCount();

// Folders to search for media packs besides mounted optical media (the
// player's "MediaFolder[n]" settings), as disk paths.
void SetMediaFolders(std::vector<std::filesystem::path> folders);
// The first optical medium or media folder holding relativePath (a game
// name); empty when none does.
std::optional<std::filesystem::path> FindOnCdDrives(std::string_view relativePath);

// --- Search folders -------------------------------------------------------

inline constexpr int kSearchFolderCount = 16;
void ResetSearchFolders();                                // slots 0-14 empty, 15 "root"
bool SetSearchFolder(int slot, std::string_view folder);  // slots 0-14 only
bool AddSearchFolder(std::string_view folder);
bool RemoveSearchFolder(std::string_view folder);
// All 16 slots in slot order (saved with every save slot), and their restore.
const std::array<std::string, kSearchFolderCount>& SearchFolders();
void RestoreSearchFolders(const std::array<std::string, kSearchFolderCount>& slots);

// --- Hooks ------------------------------------------------------------------

// Called with the lower-cased resolved name after each successful
// OpenGameFile; an empty function removes the hook.
void SetOnFileLoaded(std::function<void(const std::string& lowerName)> hook);
// Called with a member name when a mounted pack member fails its checksum.
void SetOnPackError(std::function<void(const std::string& memberName)> hook);

}  // namespace kel

// Where the engine keeps files on this machine besides the game folder: the
// per-user data folder (for a game folder that is not writable) and the
// program's own folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kel::platform {

// $XDG_DATA_HOME/kel, or ~/.local/share/kel; empty when neither is known.
std::filesystem::path UserDataFolder();
// A folder of this user for one game folder: UserDataFolder()/<name>-<hash of
// its canonical path>, so two games of one name do not share it.
std::filesystem::path UserGameFolder(const std::filesystem::path& gameFolder);

// The 64-bit FNV-1a hash of a game folder's canonical path, which names the
// folder's per-user files (its data folder, its instance lock).
uint64_t FolderPathHash(std::string_view canonicalPath);

// True when files can be created in folder (it exists, or could be made).
bool FolderWritable(const std::filesystem::path& folder);

// The folder of the running program (for the demo beside it); empty when
// the system does not tell.
std::filesystem::path ExecutableFolder();
// The running program's file; empty when the system does not tell.
std::filesystem::path ExecutablePath();

// The processor has the instructions the pixel kernels need at the least.
bool ProcessorSupported();

}  // namespace kel::platform

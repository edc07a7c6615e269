// The one way to open a game file by its relative name ("System\etc\Game.dat"):
// loose files in the engine's folder, then the mounted packs. One instance per
// process, as free functions over module state.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "storage/memory_stream.h"

namespace kel {

// '/' becomes '\', leading separators vanish, doubled backslashes become one;
// double-byte characters are copied whole. Case is left alone.
std::string NormalizeGamePath(std::string_view name);

// The name under which the file will be read, or empty when no source has it.
std::string ResolveGameFile(std::string_view name);

// The whole file positioned at 0, or none when no source has it.
std::optional<MemoryStream> OpenGameFile(std::string_view name);

// The engine's folder (the game folder); loose files are looked for below it.
void SetEngineFolder(const std::filesystem::path& folder);
const std::filesystem::path& EngineFolder();

// Development: script files (".s") are read as loose files too.
void SetLooseScripts(bool on);
bool LooseScripts();

}  // namespace kel

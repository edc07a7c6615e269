// `kel savedump FILE`: a save slot or a system data file, section by
// section: the header's fields and description texts (as UTF-8), the
// thumbnail's size, the game-state stream's sections with their offsets and
// sizes, and the variables; for "SystemData.dat" the system variables and
// the two label logs. A damaged file is named with what is wrong and where.
// The sections are read by a headless engine of an empty game (or of the
// game given), so they are read exactly as a load reads them; nothing of the
// game or its save folder is written.
#pragma once
#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>

namespace kel {

struct SaveDumpOptions {
  std::filesystem::path file;
  bool json = false;
  std::filesystem::path thumbnail;  // write the thumbnail as a PNG
  std::filesystem::path game;       // read with this game (its CodeKey, its files)
  std::optional<uint32_t> key;      // the CodeKey, when not the game's or the default
};

// 0 read whole; 1 usage or an output that could not be written; 2 damaged or
// unreadable (what and where said on err, or in the JSON's "error").
int RunSaveDump(const SaveDumpOptions& options, std::ostream& out, std::ostream& err);

void RegisterSaveDumpCommand(CLI::App& app, std::function<int()>& action);

}  // namespace kel

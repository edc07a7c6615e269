// The game-state stream of a saved game: one section per owner of state, in
// a fixed order. Each section is a writer and a reader over the one
// serializer (storage/record_io.h); the subsystems plug their records in
// through the interpreter's members (script_members.h), whose defaults write
// the neutral bytes of a record that is not built yet, so the layout stays
// the same as records arrive.
//
// Order: interpreter fields and run stack, search folders, reader block,
// backlog, sound channels, the two cursor layers, compositor, camera, movie
// player, text input dialog, the log switches and view filters, then the
// game variables and the local variables (with the records of the objects
// they own).
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "storage/memory_stream.h"
#include "storage/record_io.h"

namespace kel {

class TKelScript;

// How a load restores what cannot come from the stream alone.
struct GameStateLoad {
  // Reload the saved script and jump to the saved position; off for tools
  // that only read a stream (the reader's block is then read, not applied).
  bool restorePosition = true;
};

struct GameStateSection {
  const char* name;
  void (*save)(TKelScript& s, RecordWriter& out);
  // False (with in.Fail's reason, or why) when the section cannot be read or
  // applied.
  bool (*load)(TKelScript& s, RecordReader& in, const GameStateLoad& how, std::string& why);
};

// The sections in stored order.
std::span<const GameStateSection> GameStateSections();

// Where a section stood in a stream that was read.
struct GameStateSectionSpan {
  const char* name;
  size_t offset;
  size_t size;
};

// Appends the whole stream.
void SaveGameState(TKelScript& s, MemoryStream& out);

// Reads the stream into the interpreter, section by section; each owner
// restores its state as its section is read. False at the first section that
// fails, with error saying which, at what offset and why (the state is then
// partly replaced: the caller restores or resets it). sections, when given,
// receives every section read (the failing one last).
bool LoadGameState(TKelScript& s, MemoryStream& in, const GameStateLoad& how, std::string* error,
                   std::vector<GameStateSectionSpan>* sections = nullptr);

}  // namespace kel

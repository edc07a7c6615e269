/*
 * Writes the running interpreter to one byte stream and reads it back by walking a fixed table of
 * save and load functions. SaveGameState puts no names or sizes between the sections, so the order
 * of the table and of the fields inside each section is the format itself. The interpreter fields
 * pass through a plain record that is checked before it is applied, while most other sections are
 * handed to the object that owns the state. Loading applies each section as it goes and stops at
 * the first that fails, so a failed load leaves the earlier sections replaced.
 */
#include "script/game_state.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "script/interpreter.h"
#include "storage/game_files.h"

namespace kel {

namespace {

// ---- 1. Interpreter fields and run stack ----

// The stored fields, in stored order. The five texts after the masks are the
// four layout names of the system screens and the scene-return label; the
// last byte is whether scene skipping is allowed.
struct InterpreterRecord {
  int32_t scopeLevel = 0;
  std::vector<TScriptRunStack> runStack;
  TScriptObjectScope scope;
  int32_t scopeStackDepth = 0;
  // All 16 scopes are stored whatever the depth is; scopeStackDepth says how many are in use.
  std::array<TScriptObjectScope, 16> scopeStack;
  uint8_t waitState = 0;
  int32_t waitTime = 0;
  int32_t waitExtra = 0;
  uint8_t waitChannel = 0;
  std::string waitJumpLabel;
  uint32_t actionLockMask = 0;
  uint8_t runMode = 0;
  int32_t linesPerTick = 0;
  int32_t elapsed = 0;
  int32_t timeTarget = 0;
  int32_t soundPosTarget = 0;
  uint8_t soundChannel = 0;
  std::array<std::string, 4> saveTexts;
  int32_t inputMask = -1;
  int32_t outputMask = -1;
  std::array<std::string, 4> layoutNames;
  std::string sceneReturnLabel;
  uint8_t sceneSkipEnabled = 0;
};

// Least bytes of one stored frame: kind, two empty texts, two numbers, eight
// empty texts.
constexpr size_t kMinStoredFrame = 1 + 2 * 2 + 2 * 4 + 8 * 2;

// One template serves both directions, so writing and reading cannot differ in order.
// kMinStoredFrame has to follow any change here: 1 for the kind, 4 for two empty texts, 8 for two
// numbers and 16 for eight empty arguments make 29 bytes.
template <typename Io, RecordOf<TScriptRunStack> R>
void Sync(Io& io, R& f) {
  io.Field(f.FrameKind);
  io.Str16(f.FrameFile);
  io.Str16(f.FrameLabel);
  io.Field(f.FrameOffset);
  io.Field(f.FrameColumn);
  for (auto& a : f.FrameArgs) io.Str16(a);
}

// The stored layout of the interpreter section. Saving passes a const record and loading a mutable
// one; inserting or moving a line shifts all that is stored after it.
template <typename Io, RecordOf<InterpreterRecord> R>
void Sync(Io& io, R& r) {
  io.Field(r.scopeLevel);
  int32_t frames = static_cast<int32_t>(r.runStack.size());
  // The count sets the size of the resize below when loading, so it is passed together with the
  // least bytes a frame takes and the most frames allowed.
  io.Count(frames, kMinStoredFrame, static_cast<int64_t>(TKelScript::kMaxRunStackFrames));
  // The branch has to be resolved at compile time: when saving, the record is const and a resize
  // would not compile.
  if constexpr (Io::kLoading) r.runStack.resize(static_cast<size_t>(frames));
  for (auto& f : r.runStack) Sync(io, f);
  for (auto& name : r.scope) io.Str16(name);
  io.Field(r.scopeStackDepth);
  for (auto& scope : r.scopeStack)
    for (auto& name : scope) io.Str16(name);
  io.Field(r.waitState);
  io.Field(r.waitTime);
  io.Field(r.waitExtra);
  io.Field(r.waitChannel);
  io.Str16(r.waitJumpLabel);
  io.Field(r.actionLockMask);
  io.Field(r.runMode);
  io.Field(r.linesPerTick);
  io.Field(r.elapsed);
  io.Field(r.timeTarget);
  io.Field(r.soundPosTarget);
  io.Field(r.soundChannel);
  for (auto& t : r.saveTexts) io.Str16(t);
  io.Field(r.inputMask);
  io.Field(r.outputMask);
  for (auto& n : r.layoutNames) io.Str16(n);
  io.Str16(r.sceneReturnLabel);
  io.Field(r.sceneSkipEnabled);
}

// Copies the live fields into the record and writes that. A field added to the record needs a line
// here, one in Sync and one in LoadInterpreter, or it is stored with its default or dropped at
// load.
void SaveInterpreter(TKelScript& s, RecordWriter& out) {
  InterpreterRecord r;
  r.scopeLevel = s.ScopeLevel;
  r.runStack = s.RunStack;
  r.scope = s.Scope;
  r.scopeStackDepth = s.ScopeStackDepth;
  r.scopeStack = s.ScopeStack;
  r.waitState = s.WaitState;
  r.waitTime = s.WaitTime;
  r.waitExtra = s.WaitExtra;
  r.waitChannel = s.WaitChannel;
  r.waitJumpLabel = s.WaitJumpLabel;
  r.actionLockMask = s.ActionLockMask;
  r.runMode = s.RunMode;
  r.linesPerTick = s.LinesPerTick;
  r.elapsed = s.Elapsed;
  r.timeTarget = s.TimeTarget;
  r.soundPosTarget = s.SoundPosTarget;
  r.soundChannel = s.SoundChannel;
  r.saveTexts = s.SaveTexts;
  r.inputMask = s.InputMask;
  r.outputMask = s.OutputMask;
  // As many screen labels as layoutNames has places are stored, the first four; LoadInterpreter
  // puts them back at the same indexes and leaves further ones alone.
  for (size_t i = 0; i < r.layoutNames.size(); ++i) r.layoutNames[i] = s.ScreenLabels[i];
  r.sceneReturnLabel = s.SceneReturnLabel;
  r.sceneSkipEnabled = s.SceneSkipEnabled;
  Sync(out, std::as_const(r));
}

// A stream channel number from a save, held to the channels there are.
uint8_t StreamChannel(TKelScript& s, uint8_t channel) {
  // With 8 channels a stored 12 becomes 7 and a stored 3 stays 3. With no channels at all the
  // number is kept, as there is no last channel to fall back on.
  const int count = s.Sound().StreamChannelCount();
  return count > 0 && channel >= count ? static_cast<uint8_t>(count - 1) : channel;
}

// The channel a sound wait waits on: "no channel" (a wait on a channel that
// did not exist, over at once) stays so, and is not moved onto a real one.
uint8_t WaitedChannel(TKelScript& s, uint8_t channel) {
  return channel == TKelScript::kNoChannel ? channel : StreamChannel(s, channel);
}

// Reads the complete record, checks it and only then moves it into the interpreter, so a failure
// in this section leaves the interpreter's fields as they were.
bool LoadInterpreter(TKelScript& s, RecordReader& in, const GameStateLoad&, std::string& why) {
  InterpreterRecord r;
  Sync(in, r);
  if (!in.Ok()) return false;
  // What indexes tables or bounds loops is checked before anything is used.
  if (r.scopeLevel < 0 || r.scopeLevel > TKelScript::kMaxSubroutineDepth) {
    why = "scope level " + std::to_string(r.scopeLevel) + " out of range";
    return false;
  }
  for (const TScriptRunStack& f : r.runStack) {
    if (f.FrameKind > kFrameSubroutine) {
      why = "run-stack frame of unknown kind " + std::to_string(f.FrameKind);
      return false;
    }
  }
  // The depth is a number of used entries, not an index, so 16 itself is allowed.
  if (r.scopeStackDepth < 0 || r.scopeStackDepth > 16) {
    why = "scope-stack depth " + std::to_string(r.scopeStackDepth) + " out of range";
    return false;
  }
  if (r.waitState > kWaitMovie) {
    why = "unknown wait state " + std::to_string(r.waitState);
    return false;
  }
  // Modes 0 to 5 are the ones RunModeClicks has cases for.
  if (r.runMode > 5) {
    why = "unknown run mode " + std::to_string(r.runMode);
    return false;
  }
  s.ScopeLevel = r.scopeLevel;
  s.RunStack = std::move(r.runStack);
  s.Scope = std::move(r.scope);
  s.ScopeStackDepth = r.scopeStackDepth;
  s.ScopeStack = std::move(r.scopeStack);
  s.WaitState = r.waitState;
  s.WaitTime = r.waitTime;
  s.WaitExtra = r.waitExtra;
  // A save may come from a setup with more stream channels, so both channel numbers are fitted to
  // the present ones. This one goes through WaitedChannel because it may also hold kNoChannel.
  s.WaitChannel = WaitedChannel(s, r.waitChannel);
  s.WaitJumpLabel = std::move(r.waitJumpLabel);
  s.ActionLockMask = r.actionLockMask;
  s.RunMode = r.runMode;
  // Zero or less would let no line run in a tick, so the default is taken. The elapsed time below
  // is likewise corrected and not refused: -5 becomes 0, and the upper bound stays far below the
  // largest 32-bit value.
  s.LinesPerTick = r.linesPerTick > 0 ? r.linesPerTick : TKelScript::kDefaultLinesPerTick;
  s.Elapsed = std::clamp<int32_t>(r.elapsed, 0, 0x0FFFFFFF);
  s.TimeTarget = r.timeTarget;
  s.SoundPosTarget = r.soundPosTarget;
  s.SoundChannel = StreamChannel(s, r.soundChannel);
  s.SaveTexts = std::move(r.saveTexts);
  s.InputMask = r.inputMask;
  s.OutputMask = r.outputMask;
  for (size_t i = 0; i < r.layoutNames.size(); ++i) s.ScreenLabels[i] = std::move(r.layoutNames[i]);
  s.SceneReturnLabel = std::move(r.sceneReturnLabel);
  s.SceneSkipEnabled = r.sceneSkipEnabled;
  return true;
}

// ---- 2. Search folders ----

void SaveSearchFolders(TKelScript& s, RecordWriter& out) {
  // Writes one text per folder with no count before them. The loader reads exactly
  // kSearchFolderCount texts, so the list has to have that many entries or the sections after it
  // would be read from the wrong place.
  for (const std::string& f : s.Files().SearchFolders()) out.Str16(f);
}

bool LoadSearchFolders(TKelScript& s, RecordReader& in, const GameStateLoad&, std::string&) {
  std::array<std::string, kSearchFolderCount> slots;
  for (auto& f : slots) in.Str16(f);
  if (!in.Ok()) return false;
  // Reached after all the texts were read, so a stream that ends early does not leave a mix of old
  // and new folders.
  s.Files().RestoreSearchFolders(slots);
  return true;
}

// ---- 3. Reader ----

void SaveReader(TKelScript& s, RecordWriter& out) { s.Reader().SaveToStream(out.Stream()); }

bool LoadReader(TKelScript& s, RecordReader& in, const GameStateLoad& how, std::string& why) {
  // The saved position is still read, into locals that are dropped, because the stream has to
  // stand at the backlog when this section is done.
  if (!how.restorePosition) {
    std::string script, label;
    int32_t offset = 0;
    if (!TKelReader::ReadSavedPosition(in.Stream(), script, label, offset)) {
      // The position was read from the stream itself, past the record reader, so the failure is
      // entered in the reader by hand.
      in.Fail("cut short");
      return false;
    }
    return true;
  }
  if (s.Reader().LoadFromStream(in.Stream(), &why)) return true;
  if (why.empty()) why = "reader block not readable";
  return false;
}

// ---- 4. Backlog ----

void SaveBacklog(TKelScript& s, RecordWriter& out) { s.Backlog().SaveToStream(out); }

// Two kinds of failure are told apart here and in the loaders below. If the reader failed, why
// stays empty and LoadGameState takes the reader's own error; if the bytes were there but the
// owner refused them, why says so.
bool LoadBacklog(TKelScript& s, RecordReader& in, const GameStateLoad&, std::string& why) {
  if (s.Backlog().LoadFromStream(in) && in.Ok()) return true;
  if (in.Ok()) why = "backlog count or index out of range";
  return false;
}

// ---- 5. to 9. The members' records ----

void SaveSound(TKelScript& s, RecordWriter& out) { s.Sound().SaveState(out); }
bool LoadSound(TKelScript& s, RecordReader& in, const GameStateLoad&, std::string& why) {
  if (s.Sound().LoadState(in) && in.Ok()) return true;
  if (in.Ok()) why = "a sound channel record is damaged";
  return false;
}

void SaveLayers(TKelScript& s, RecordWriter& out) {
  s.CursorLayer().SaveState(out);
  s.SysCursorLayer().SaveState(out);
}
bool LoadLayers(TKelScript& s, RecordReader& in, const GameStateLoad&, std::string& why) {
  // The two layers are read in the order SaveLayers writes them. When the first fails the second
  // is not tried, since the stream position can no longer be relied on.
  if (s.CursorLayer().LoadState(in) && s.SysCursorLayer().LoadState(in) && in.Ok()) return true;
  if (in.Ok()) why = "a cursor layer record is damaged";
  return false;
}

void SaveCompositor(TKelScript& s, RecordWriter& out) { s.Compositor().SaveState(out); }
bool LoadCompositor(TKelScript& s, RecordReader& in, const GameStateLoad&, std::string& why) {
  // Values the compositor does not know load as neutral ones: the game goes
  // on, so that is no failure, but the error log says what was taken.
  std::string warning;
  if (s.Compositor().LoadState(in, &warning) && in.Ok()) {
    if (!warning.empty()) s.Log().WriteLine("saved game: composition record: " + warning);
    return true;
  }
  if (in.Ok()) why = "the composition record is damaged";
  return false;
}

void SaveCamera(TKelScript& s, RecordWriter& out) { s.Camera().SaveState(out); }
bool LoadCamera(TKelScript& s, RecordReader& in, const GameStateLoad&, std::string& why) {
  if (s.Camera().LoadState(in) && in.Ok()) return true;
  if (in.Ok()) why = "the camera record is damaged";
  return false;
}

void SaveMovie(TKelScript& s, RecordWriter& out) { s.MoviePlayer().SaveState(out); }
bool LoadMovie(TKelScript& s, RecordReader& in, const GameStateLoad&, std::string& why) {
  if (s.MoviePlayer().LoadState(in) && in.Ok()) return true;
  if (in.Ok()) why = "the movie player record is damaged";
  return false;
}

// ---- 10. Text input dialog ----

// Title, prompt and text (Str16 each) and the length limit: the dlg object's
// dialog. Read into a copy and taken only whole.
void SaveTextDialog(TKelScript& s, RecordWriter& out) { Sync(out, std::as_const(s.TextDialog)); }
bool LoadTextDialog(TKelScript& s, RecordReader& in, const GameStateLoad&, std::string&) {
  TKelTextDialog dialog;
  Sync(in, dialog);
  if (!in.Ok()) return false;
  s.TextDialog = std::move(dialog);
  return true;
}

// ---- 11. Log switches and view filters ----

// One byte (the read log off), then a block of 1025 bytes: the view log off
// and the 64 view filters as short strings of 15 bytes.
void SaveLogSwitches(TKelScript& s, RecordWriter& out) {
  out.Field(s.ReadLogOff);
  // The block of 1025 bytes begins with this switch; the 64 filters after it take 16 bytes each,
  // 1024 in all.
  out.Field(s.ViewLogOff);
  for (const std::string& f : s.ViewFilters) out.ShortString(f, kViewFilterBytes);
}
bool LoadLogSwitches(TKelScript& s, RecordReader& in, const GameStateLoad&, std::string&) {
  uint8_t readOff = 0, viewOff = 0;
  ViewFilterList filters;
  in.Field(readOff);
  in.Field(viewOff);
  for (std::string& f : filters) in.ShortString(f, kViewFilterBytes);
  // Both switches and the filters are held in locals until the whole section was read, so a short
  // stream changes none of them.
  if (!in.Ok()) return false;
  s.ReadLogOff = readOff;
  s.ViewLogOff = viewOff;
  s.ViewFilters = std::move(filters);
  return true;
}

// ---- 12. Variables ----

void SaveVariables(TKelScript& s, RecordWriter& out) {
  s.Calc().GlobalVars.SaveToStream(out.Stream());
  s.Calc().LocalVars.SaveToStream(out.Stream());
}
// The tables load straight into the live interpreter, so a failure in the local variables leaves
// the game variables already replaced. They read the stream directly and the record reader may not
// notice a failure, hence the reasons given here.
bool LoadVariables(TKelScript& s, RecordReader& in, const GameStateLoad&, std::string& why) {
  if (!s.Calc().GlobalVars.LoadFromStream(in.Stream())) {
    why = "the game variables are damaged";
    return false;
  }
  if (!s.Calc().LocalVars.LoadFromStream(in.Stream())) {
    why = "the local variables are damaged";
    return false;
  }
  return true;
}

// The rows stand in stored order. Moving, adding or removing one changes the format, because
// nothing SaveGameState writes tells a reader which section comes next. The names serve the error
// texts and the section list.
constexpr GameStateSection kSections[] = {
    {"interpreter", SaveInterpreter, LoadInterpreter},
    {"search folders", SaveSearchFolders, LoadSearchFolders},
    {"reader", SaveReader, LoadReader},
    {"backlog", SaveBacklog, LoadBacklog},
    {"sound channels", SaveSound, LoadSound},
    {"cursor layers", SaveLayers, LoadLayers},
    {"composition", SaveCompositor, LoadCompositor},
    {"camera", SaveCamera, LoadCamera},
    {"movie player", SaveMovie, LoadMovie},
    {"text input dialog", SaveTextDialog, LoadTextDialog},
    {"log switches", SaveLogSwitches, LoadLogSwitches},
    {"variables", SaveVariables, LoadVariables},
};

}  // namespace

// Writes n zero bytes in pieces of at most 2048: 5000 bytes go out as 2048, 2048 and 904. With n
// zero nothing is written.
void WriteNeutralRecord(RecordWriter& out, size_t n) {
  static constexpr uint8_t kZeros[2048] = {};
  while (n > 0) {
    const size_t k = std::min(n, sizeof kZeros);
    out.Bytes(kZeros, k);
    n -= k;
  }
}

// Reads past n bytes without looking at their values, 1200 as 512, 512 and 176. It stops at the
// first failed read, and n has to be the number that was written.
bool SkipNeutralRecord(RecordReader& in, size_t n) {
  uint8_t buf[512];
  while (n > 0 && in.Ok()) {
    const size_t k = std::min(n, sizeof buf);
    in.Bytes(buf, k);
    n -= k;
  }
  return in.Ok();
}

std::span<const GameStateSection> GameStateSections() { return kSections; }

void SaveGameState(TKelScript& s, MemoryStream& out) {
  RecordWriter w(out);
  for (const GameStateSection& section : kSections) section.save(s, w);
}

bool LoadGameState(TKelScript& s, MemoryStream& in, const GameStateLoad& how, std::string* error,
                   std::vector<GameStateSectionSpan>* sections) {
  for (const GameStateSection& section : kSections) {
    const size_t start = in.Position();
    // Each section gets a fresh reader, so an error found after loading belongs to this section.
    RecordReader r(in);
    std::string why;
    // Both tests are needed: a loader can report success although its reader ran into an error.
    const bool ok = section.load(s, r, how, why) && r.Ok();
    // Should the position end up before the start, the size becomes 0 instead of wrapping around
    // to a huge unsigned number.
    const size_t end = std::max(in.Position(), start);
    if (sections) sections->push_back({section.name, start, end - start});
    if (!ok) {
      // The loader's reason comes first, then the reader's, then a plain word, so the message has
      // some text in each case.
      if (why.empty()) why = r.Error() ? r.Error() : "damaged";
      if (error)
        *error = std::string(section.name) + " section at offset " + std::to_string(start) +
                 ": " + why;
      return false;
    }
  }
  // Bytes left over mean that the stream does not match this layout. By now all sections have been
  // applied, so the caller has to deal with a changed interpreter here too.
  if (in.Remaining() > 0) {
    if (error)
      *error = std::to_string(in.Remaining()) + " bytes after the last section at offset " +
               std::to_string(in.Position());
    return false;
  }
  return true;
}

}  // namespace kel

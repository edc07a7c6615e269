// What the interpreter owns beyond the reader and the evaluator, seen through
// small interfaces so the subsystems that implement them (objects, graphics,
// audio, video) plug in without changing the interpreter. Every
// operation has a neutral default: with nothing installed the interpreter
// runs scripts alone.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "script/word_buf.h"
#include "storage/record_io.h"
#include "storage/save_data.h"

namespace kel {

class TKelScript;
class TKelCalculation;
class ValueObjectHooks;

// Sizes of the saved records of the members whose record has a fixed
// layout. A member that is not installed yet writes that many zero bytes
// and skips them on loading, so the game-state stream keeps its layout.
inline constexpr size_t kLayerRecordSize = 1331;
inline constexpr size_t kCompositorRecordSize = 156;  // followed by a layer record
inline constexpr size_t kCameraRecordSize = 33;
inline constexpr size_t kMovieRecordSize = 156;

// The neutral record: n zero bytes written, n bytes skipped.
void WriteNeutralRecord(RecordWriter& out, size_t n);
bool SkipNeutralRecord(RecordReader& in, size_t n);

// A set of object groups 0 to 15, bit g for group g.
using GroupSet = uint16_t;
inline constexpr GroupSet kGroupsAllScripted = 0x1FFE;  // groups 1 to 12
inline constexpr int kMessageGroup = 2;                 // message windows

// The object table (the object manager implements it).
class ScriptObjectManager {
 public:
  enum class CommandResult { kNoObject, kAccepted, kRefused, kNotBuilt };

  virtual ~ScriptObjectManager() = default;
  // Offers a command to the object of that name: kNoObject when there is no
  // such object, kRefused when its kind's command set does not know it,
  // kNotBuilt when the set knows it but cannot run it yet.
  virtual CommandResult ObjectCommand(TKelScript& script, std::string_view objectName,
                                      int32_t code, const TWordBuf& words) {
    (void)script, (void)objectName, (void)code, (void)words;
    return CommandResult::kNoObject;
  }
  // The services object variables call to create and delete their objects;
  // null while there are no object kinds.
  virtual ValueObjectHooks* ObjectHooks() { return nullptr; }
  // Whether scripts may declare variables of the object type (lower case);
  // without object kinds, of none.
  virtual bool IsDeclarableType(std::string_view type) const {
    (void)type;
    return false;
  }
  // Empties the table (a reset), then declares the system object variables
  // in their order (they precede the other predeclared variables).
  virtual void Clear() {}
  virtual void DeclareSystemObjects(TKelCalculation& calc) { (void)calc; }
  virtual void SetOffset(int32_t x, int32_t y) { (void)x, (void)y; }
  virtual void UpdateAll(int32_t inputMask, int32_t elapsed, GroupSet groups) {
    (void)inputMask, (void)elapsed, (void)groups;
  }
  virtual void DrawAll(int32_t outputMask, bool drawOverlays, GroupSet groups) {
    (void)outputMask, (void)drawOverlays, (void)groups;
  }
  virtual void ApplySkipStateAll() {}
  // Hover tracking over the objects of groups.
  virtual void MouseMoveAll(int32_t inputMask, int32_t x, int32_t y, GroupSet groups) {
    (void)inputMask, (void)x, (void)y, (void)groups;
  }
  // The name of the last object, in creation order, of groups that (x, y)
  // hits; empty when none does.
  virtual std::string HitTestAll(int32_t inputMask, int32_t x, int32_t y, GroupSet groups) {
    (void)inputMask, (void)x, (void)y, (void)groups;
    return {};
  }
  // Exchanges the contents of two objects of the same kind (\swap).
  virtual bool SwapObjects(std::string_view a, std::string_view b) {
    (void)a, (void)b;
    return false;
  }
  // How many times objects were freed so far: a command that frees objects
  // is not offered to the remaining scope slots.
  virtual uint64_t RemovalCount() const { return 0; }
  // The system buttons (kind 18 with an action word as value text): their
  // locks and checks brought up to date (every tick in which time passes),
  // and a click at (x, y) given to the one it hits, which then acts (true
  // when one took it).
  virtual void UpdateSystemButtons(TKelScript& script) { (void)script; }
  virtual bool SystemButtonClick(TKelScript& script, int32_t x, int32_t y) {
    (void)script, (void)x, (void)y;
    return false;
  }
  // The value number and value text of the layer of the object named name;
  // false when it has no layer.
  virtual bool LayerValues(std::string_view name, int32_t& number, std::string& text) {
    (void)name, (void)number, (void)text;
    return false;
  }
  // Whether every wait on the message windows is over: the new wait state
  // (6 a full page, 5 text still appearing, 0 none).
  virtual uint8_t MessageWaitState() { return 0; }
};

// A layer the interpreter owns directly (the two cursor layers and the
// scene-skip picture).
class ScriptLayer {
 public:
  virtual ~ScriptLayer() = default;
  virtual void Reset() {}
  virtual void Update(int32_t inputMask, int32_t elapsed) { (void)inputMask, (void)elapsed; }
  virtual void Draw(int32_t outputMask) { (void)outputMask; }
  virtual bool HasMotion(std::string_view name) const { (void)name; return false; }
  virtual void SetMotionByName(std::string_view name, bool force) { (void)name, (void)force; }
  // Motion 0 from its start, and the layer enabled (the scene-skip picture
  // when a scene skip begins).
  virtual void ShowFromStart() {}
  virtual void ApplyDeferred() {}
  // The layer's record of a saved game (kLayerRecordSize bytes).
  virtual void SaveState(RecordWriter& out) { WriteNeutralRecord(out, kLayerRecordSize); }
  virtual bool LoadState(RecordReader& in) { return SkipNeutralRecord(in, kLayerRecordSize); }
};

// Scene composition and transitions.
class ScriptCompositor {
 public:
  virtual ~ScriptCompositor() = default;
  virtual void Reset() {}
  // The transition clock.
  virtual void Advance(int32_t elapsed) { (void)elapsed; }
  // Composes the queued commands into the frame and applies the transition.
  virtual void Compose(bool interlace) { (void)interlace; }
  // While a movie plays: the queued commands are dropped, nothing composed.
  virtual void DrawMovie() {}
  // The scene-skip picture is gone: any transition ends.
  virtual void EndSkipState() {}
  // The compositor's part of a saved game: its record followed by its
  // transition layer's record. A record with values the compositor does not
  // know loads with them made neutral, and *warning says which; false when
  // the record cannot be read.
  virtual void SaveState(RecordWriter& out) {
    WriteNeutralRecord(out, kCompositorRecordSize + kLayerRecordSize);
  }
  virtual bool LoadState(RecordReader& in, std::string* warning) {
    (void)warning;
    return SkipNeutralRecord(in, kCompositorRecordSize + kLayerRecordSize);
  }
  // The picture last composed, shrunk to width x height (1 to the screen's
  // size each) for a save slot; empty when there is none.
  virtual ThumbnailPicture MakeThumbnail(int width, int height) {
    (void)width, (void)height;
    return {};
  }
};

class ScriptCamera {
 public:
  virtual ~ScriptCamera() = default;
  virtual void Reset() {}
  virtual void Advance(int32_t elapsed) { (void)elapsed; }
  virtual int32_t OffsetX() const { return 0; }
  virtual int32_t OffsetY() const { return 0; }
  // The camera's part of a saved game; false when it cannot be read.
  virtual void SaveState(RecordWriter& out) { WriteNeutralRecord(out, kCameraRecordSize); }
  virtual bool LoadState(RecordReader& in) { return SkipNeutralRecord(in, kCameraRecordSize); }
};

// The movie player, as the show object and the movie wait use it. Without
// one no movie is ever found, so every play ends at once.
class ScriptMoviePlayer {
 public:
  virtual ~ScriptMoviePlayer() = default;
  // Closes the movie (a reset, and the show object's "i").
  virtual void Reset() {}
  // Finds "movie\" + name for the next Play; false when there is none (the
  // movie found before stays).
  virtual bool Locate(std::string_view name) {
    (void)name;
    return false;
  }
  // The rectangle: left, top, width and height; a width or height of 0 takes
  // the movie's own, and all four 0 fill the screen.
  virtual void SetRect(int32_t left, int32_t top, int32_t width, int32_t height) {
    (void)left, (void)top, (void)width, (void)height;
  }
  // Plays the located movie from its start. Nothing happens when movies are
  // switched off, and a movie that cannot be opened is skipped with a logged
  // line: either way IsPlaying stays false and the wait ends at once.
  virtual void Play() {}
  virtual bool IsPlaying() const { return false; }
  virtual void Stop() {}
  // The movie's clock; once per tick in which time passes.
  virtual void Advance(int32_t elapsed) { (void)elapsed; }
  // Movies are switched off (the "MovieDecoder" setting is 0).
  virtual bool SwitchedOff() const { return true; }
  // Whether a click at (x, y) skips the movie: strictly inside the rectangle
  // its picture is shown in, after it has played for more than 1500 ms.
  virtual bool ClickSkips(int32_t x, int32_t y) const {
    (void)x, (void)y;
    return false;
  }
  // The player's record in a saved game (kMovieRecordSize bytes).
  virtual void SaveState(RecordWriter& out) { WriteNeutralRecord(out, kMovieRecordSize); }
  virtual bool LoadState(RecordReader& in) { return SkipNeutralRecord(in, kMovieRecordSize); }
};

// The player's input as the interpreter reads it each tick (shared, not
// owned): the queries of the tick's input snapshot by input code (the low 9
// bits select the input: 0-175 keys, 256-258 the mouse buttons, 261 and 262
// the wheel; 0x1000 Ctrl, 0x2000 Alt and 0x4000 Shift the modifiers that
// must be down with it), and the pointer in screen coordinates.
class ScriptInput {
 public:
  virtual ~ScriptInput() = default;
  // Went down in this tick.
  virtual bool Pressed(int code) { (void)code; return false; }
  // A mouse button went up near where it went down (other inputs: went up).
  virtual bool Clicked(int code) { (void)code; return false; }
  // Held long enough to repeat.
  virtual bool Repeating(int code) { (void)code; return false; }
  virtual int32_t PointerX() { return -100000; }
  virtual int32_t PointerY() { return -100000; }
};

// The sound system as the interpreter uses it (shared, not owned).
class ScriptSound {
 public:
  virtual ~ScriptSound() = default;
  // Both channel sets back to silence.
  virtual void ResetChannels() {}
  virtual void ApplyDeferred() {}
  // Stream channel state for the sound waits.
  virtual bool StreamPlaying(int channel) const { (void)channel; return false; }
  virtual int32_t StreamPositionMs(int channel) const { (void)channel; return 0; }
  virtual int StreamChannelCount() const { return 0; }
  // A stream channel playing once holds a voice (volume group 1, or a
  // message window's voice).
  virtual bool VoicePlaying() const { return false; }
  // Stream channel fades to volume over ms (to 0: it stops when silent).
  virtual void FadeStream(int channel, int volume, int ms) { (void)channel, (void)volume, (void)ms; }
  // The effect channel records, then the stream channel records. Without a
  // sound system nothing is written or read.
  virtual void SaveState(RecordWriter& out) { (void)out; }
  virtual bool LoadState(RecordReader& in) { return in.Ok(); }
};

}  // namespace kel

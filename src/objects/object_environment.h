// What the object manager is given at construction and hands to new objects:
// the maker of the layers that image, message and button objects own, the
// two sound channel families that sound objects stand for, the file lookup
// of file objects, and the compositor, camera and cursor layers of the
// effect, camera and cursor objects. The graphics
// and audio subsystems provide them; any of them may be absent (objects then
// hold no layer; sound objects stand for a channel of no family: they describe
// nothing, cannot be swapped and their commands do nothing).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "storage/record_io.h"

namespace kel {

class TImageLib;

// The layer of an image, message or button object: an image layer, a message
// window or a button. Every operation has a neutral default.
class ObjectLayer {
 public:
  virtual ~ObjectLayer() = default;
  virtual void Reset() {}
  // "xyza(...)file(...)show(...)motion(...)".
  virtual std::string Describe() const { return {}; }
  // The layer's record of a saved game, through one Sync (storage/record_io.h).
  // LoadState answers false on a record it cannot read.
  virtual void SaveState(RecordWriter& out) const { (void)out; }
  virtual bool LoadState(RecordReader& in) { return in.Ok(); }
  virtual void Update(int32_t inputMask, int32_t elapsed) { (void)inputMask, (void)elapsed; }
  // The current depth value (z).
  virtual float Depth() const { return 0; }
  // Draws into the frame with the output mask, moved by (x, y).
  virtual void Draw(int32_t outputMask, int32_t x, int32_t y) {
    (void)outputMask, (void)x, (void)y;
  }
  // Hover tracking.
  virtual void MouseMove(int32_t inputMask, int32_t x, int32_t y) {
    (void)inputMask, (void)x, (void)y;
  }
  // Message windows and buttons: whether (x, y) hits them.
  virtual bool HitTest(int32_t inputMask, int32_t& x, int32_t& y) {
    (void)inputMask, (void)x, (void)y;
    return false;
  }
  virtual void ApplyDeferred() {}
  virtual void RecordDeferred() {}
  // The image layer (also of a message window or button) the object's
  // commands drive; null for a layer that has none.
  virtual TImageLib* Image() { return nullptr; }
};

class ObjectLayerFactory {
 public:
  virtual ~ObjectLayerFactory() = default;
  // A new layer for an object of this kind (6, 7, 8, 17 or 18); null when the
  // kind has none. A message layer follows the player's message speed.
  virtual std::unique_ptr<ObjectLayer> MakeLayer(uint8_t kind) = 0;
};

// One family of sound channels (stream or effect) as sound objects see it:
// every operation their commands use, by channel number. A channel outside
// 0 .. Count() - 1 is ignored and answers neutrally, and so does an operation
// the family lacks (effect channels have no fade, group change, seek, silence
// skip or equaliser; only they share a current group volume). This base
// class itself is the family of a game without sound: no channels, every
// command a no-op.
class ObjectSoundChannels {
 public:
  virtual ~ObjectSoundChannels() = default;
  virtual int Count() const { return 0; }
  // False when the file does not resolve or cannot be decoded (the channel
  // tells which way it was left).
  virtual bool Load(int channel, std::string_view file, int group) {
    (void)channel, (void)file, (void)group;
    return true;
  }
  virtual void Play(int channel, bool loop) { (void)channel, (void)loop; }
  virtual void Stop(int channel) { (void)channel; }
  virtual void Clear(int channel) { (void)channel; }
  // Stream channels fade to the volume over fadeMs; effect channels keep it
  // for their next start.
  virtual void SetVolume(int channel, int volume, int fadeMs) {
    (void)channel, (void)volume, (void)fadeMs;
  }
  // 0–255; 255 for a channel that does not exist.
  virtual int GetVolume(int channel) const {
    (void)channel;
    return 255;
  }
  // 0 nothing loaded, 1 stopped, 2 playing once, 3 looping.
  virtual int GetState(int channel) const {
    (void)channel;
    return 0;
  }
  virtual std::string GetFileName(int channel) const {
    (void)channel;
    return {};
  }
  // Exchanges the two channels' contents; false when either is out of range.
  virtual bool Swap(int a, int b) {
    (void)a, (void)b;
    return false;
  }
  // "file(%s)state(%d)vol(%d)type(%d)" of the channel; empty when out of range.
  virtual std::string Describe(int channel) const {
    (void)channel;
    return {};
  }
  // Stream channels only: the group volume entry followed, the start
  // position, the start after silence, the equaliser (4, 8 or 16 control
  // points of 0–255, 255 = 1.0, reached over ms), the position heard.
  virtual void SetGroup(int channel, int group) { (void)channel, (void)group; }
  virtual void Seek(int channel, int ms) { (void)channel, (void)ms; }
  virtual void SkipSilence(int channel, int threshold) { (void)channel, (void)threshold; }
  virtual void SetEqualizer(int channel, std::span<const int> points, int ms) {
    (void)channel, (void)points, (void)ms;
  }
  virtual int32_t PositionMs(int channel) const {
    (void)channel;
    return 0;
  }
  // Effect channels only: every channel's current group volume, until each
  // starts again.
  virtual void SetCurrentGroupVolumes(int volume) { (void)volume; }
};

class GameFiles;
class TCamera;
class TKelGraphic;

struct ObjectEnvironment {
  ObjectLayerFactory* Layers = nullptr;
  ObjectSoundChannels* StreamChannels = nullptr;
  ObjectSoundChannels* BufferedChannels = nullptr;
  // The lookup file objects read through when a saved game is loaded.
  GameFiles* Files = nullptr;
  // The engine services the effect, camera and cursor objects stand for.
  TKelGraphic* Compositor = nullptr;
  TCamera* Camera = nullptr;
  TImageLib* Cursor = nullptr;
  TImageLib* SysCursor = nullptr;
};

}  // namespace kel

// What the object manager is given at construction and hands to new objects:
// the maker of the layers that image, message and button objects own, the
// two sound channel families that sound objects stand for, and the file
// lookup of file objects. The graphics
// and audio subsystems provide them; any of them may be absent (objects then
// hold no layer, sound objects describe nothing and cannot be swapped).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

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
  virtual bool HitTest(int32_t inputMask, int32_t x, int32_t y) {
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

// One family of sound channels (stream or buffered), as sound objects see it.
class ObjectSoundChannels {
 public:
  virtual ~ObjectSoundChannels() = default;
  virtual int Count() const = 0;
  // Exchanges the two channels' contents; false when either is out of range.
  virtual bool Swap(int a, int b) = 0;
  // "file(%s)state(%d)vol(%d)type(%d)" of the channel; empty when out of range.
  virtual std::string Describe(int channel) const = 0;
};

class GameFiles;

struct ObjectEnvironment {
  ObjectLayerFactory* Layers = nullptr;
  ObjectSoundChannels* StreamChannels = nullptr;
  ObjectSoundChannels* BufferedChannels = nullptr;
  // The lookup file objects read through when a saved game is loaded.
  GameFiles* Files = nullptr;
};

}  // namespace kel

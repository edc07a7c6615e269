// TAnimationBmp: every picture an image layer shows. A key-framed, layered
// animation with named motions, its own images and sounds: an animation file
// (".b", either format), a still BMP, JPEG or PNG picture, or a solid
// rectangle (the last two as one motion that shows forever). Each frame it
// advances its per-layer clocks in steps of at most 50 ms, runs the control
// keys it passes, evaluates every layer's key with its curves and queues draw
// commands on the band renderer.
//
// Images and sounds come from the host's caches; the animation releases
// what it acquired when it is cleared.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/anim_file.h"
#include "graphics/coords.h"
#include "graphics/picture_host.h"

namespace kel {

class TARGB8888;
class TARGB8888CellDraw;

// Up to 31 rectangles (left, top, right, bottom exclusive, and an id);
// further additions are ignored.
class THitStack {
 public:
  static constexpr int kMax = 31;
  struct Hit {
    int32_t left, top, right, bottom, id;
  };
  void Clear() { count_ = 0; }
  void Add(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id);
  bool Contains(int32_t x, int32_t y) const;
  int Count() const { return count_; }
  const Hit& At(int i) const { return hits_[static_cast<size_t>(i)]; }

 private:
  std::array<Hit, kMax> hits_{};
  int count_ = 0;
};

class TAnimationBmp {
 public:
  static constexpr int kMaxLayers = 64;  // per motion; further layers are not played
  static constexpr int kMaxKeys = 32;    // per layer; further keys are not played
  static constexpr int kStepMs = 50;

  explicit TAnimationBmp(AnimationHost& host);
  ~TAnimationBmp();
  TAnimationBmp(const TAnimationBmp&) = delete;
  TAnimationBmp& operator=(const TAnimationBmp&) = delete;

  // Empties everything and releases images and sounds; motion 0.
  void Clear();
  // By the extension of fileName (any case): ".b" an animation file (abmp10,
  // then ABMP7), ".bmp", ".jpg", ".png" a still picture; false for anything
  // else or data that does not read (the animation is then empty, or without
  // the images that did not decode). fileName is the resolved game name;
  // cache keys are formed from it, folder included.
  bool Load(MemoryStream& stream, std::string_view fileName);
  // A one-key fill of (left, top, right, bottom) in layer coordinates.
  void MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb);
  // Image entry index becomes the picture in the stream (kind by name's
  // extension), keyed by name; false when it does not decode.
  bool ReplaceImage(int index, MemoryStream& stream, std::string_view name);
  // Image entry index becomes a copy of surface.
  void SetImageSurface(int index, const TARGB8888& surface);

  void Advance(int32_t elapsed);
  void SetMotion(int motion);
  int CurrentMotion() const { return motion_; }
  int MotionCount() const { return static_cast<int>(motions_.size()); }
  // The first motion of that name (any case), or -1.
  int FindMotion(std::string_view name) const;
  std::string MotionName(int index) const;
  bool IsFinished() const;
  void PlaySound(int index);

  // Queues the current frame on the renderer at (x, y), depth z and opacity.
  void Draw(TARGB8888CellDraw& renderer, float x, float y, float z, int alpha);
  THitStack& Hits() { return hits_; }
  const THitStack& Hits() const { return hits_; }

  // The root's name: the file name without folder and extension.
  const std::string& Name() const { return name_; }
  int DeclaredWidth() const { return width_; }
  int DeclaredHeight() const { return height_; }
  int ImageCount() const { return static_cast<int>(images_.size()); }
  const TARGB8888* Image(int index) const;
  int SoundCount() const { return static_cast<int>(sounds_.size()); }

  // Run-time state mirrored into an image layer's save record.
  // (Layers 0 to 63; others read 0 and are not set.)
  int32_t LayerClock(int layer) const;
  int32_t LayerWait(int layer) const;
  void SetLayerClock(int layer, int32_t ms);
  void SetLayerWait(int layer, int32_t ms);
  int SoundVolume = 255;
  int SoundChannel = 0;        // stream channel whose level drives lip-sync
  int DirectSoundChannel = 0;  // effect channel its sounds play on
  // The message window's text surface, shown by "*messurface" layers.
  const TARGB8888* MessageSurface = nullptr;

 private:
  struct Layer {
    std::string name;
    int count = 0;
    std::array<anim::AnimKey, kMaxKeys> keys{};
    enum Special : uint8_t { kNone, kMessage, kMessageSurface } special = kNone;
  };
  struct Motion {
    std::string name;
    std::vector<Layer> layers;
  };
  struct ImageEntry {
    uint8_t kind = 0;
    TARGB8888* surface = nullptr;  // from the cache, or owned when `owned`
    bool owned = false;
  };
  struct SoundEntry {
    uint8_t kind = 0;
    std::string name;
    const MemoryStream* wave = nullptr;
  };
  // One layer's evaluated key.
  struct Frame {
    FloatRect src, dst;
    float depth = 0;
    uint32_t add = 0, multiply = 0;
    int opacity = 0;
  };

  static Layer NewLayer(std::string name);
  // The model of a file read from the stream's bytes at start.
  void Take(const anim::AnimFile& f, MemoryStream& stream, size_t start);
  bool LoadStill(MemoryStream& stream, std::string_view fileName);
  static Motion ShowForever(const anim::AnimKey& key0);
  void ReleaseImage(ImageEntry& e);
  void Step(int32_t step);
  int KeyAt(const Layer& l, int32_t clock) const;
  void Evaluate(const Layer& l, int k, int32_t clock, Frame& out);
  template <class Visit>
  void EachFrame(float x, float y, float z, int alpha, bool hitsOnly, Visit visit);
  void RefillHits();
  const Motion* Current() const;

  AnimationHost& host_;
  std::string name_;
  std::string key_prefix_;  // cache keys: the resolved name without extension
  int width_ = 0, height_ = 0;
  std::vector<Motion> motions_;
  std::vector<ImageEntry> images_;
  std::vector<SoundEntry> sounds_;
  THitStack hits_;
  int motion_ = 0;
  std::array<int32_t, kMaxLayers> clock_{}, wait_{};
  std::array<int, kMaxLayers> last_run_{};
  int last_run_motion_ = -1;
};

}  // namespace kel

// TImageLib: one picture on screen. A still image, a solid rectangle or an
// animation file (always held as a TAnimationBmp), placed at a position with
// a depth, faded and moved over time with easing, aligned on its anchor, and
// optionally interactive (mouse-over motions, hit areas, events). Drawing
// queues commands on the band renderer during the frame's draw pass.
//
// The message window and buttons derive from it: the virtual operations are,
// in slot order, Reset, Update, Draw, Show, Hide, Enable, Disable,
// RecordDeferred, ApplyDeferred, and HitTest (false here; message windows and
// buttons answer it).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/animation_bmp.h"
#include "graphics/picture_host.h"

namespace kel {

class RecordReader;
class RecordWriter;
class TARGB8888CellDraw;

// The fields of an image layer that its save record holds, in stored order
// (1331 bytes; short strings are one length byte plus their capacity).
struct ImageLayerRecord {
  static constexpr size_t kBytes = 1331;
  static constexpr int kLayers = TAnimationBmp::kMaxLayers;

  uint8_t visible = 0;
  uint8_t active = 0;
  int32_t sound_volume = 255;
  int32_t motion = 0;
  std::array<int32_t, kLayers> layer_times{};
  std::array<int32_t, kLayers> layer_waits{};
  int32_t x = 0, y = 0, z = 0;
  int32_t alpha = 255;
  int32_t sound_channel = 0;
  int32_t direct_sound_channel = 0;
  std::string file;         // capacity 127
  std::string second_file;  // capacity 127
  std::array<int32_t, 4> hit{};
  int32_t mouse_x = -10000, mouse_y = -10000;
  std::array<int32_t, 4> region{};
  int32_t move_start_x = 0, move_start_y = 0, move_start_z = 0;
  int32_t move_target_x = 0, move_target_y = 0, move_target_z = 0;
  int32_t move_remaining = 0, move_duration = 0;
  int32_t alpha_start = 255, alpha_target = 255, alpha_remaining = 0, alpha_duration = 0;
  uint8_t easing = 1;
  std::string value_text;  // capacity 127
  int32_t value_number = 0;
  int32_t align_h = 0, align_v = 0;
  int32_t input_mask = -1, draw_mask = -1;
  int32_t last_motion_seen = 0;
  std::string watched_motion;  // capacity 31
  std::string event_text;      // capacity 255
};

// The one description of the record's layout, for the saved-record
// serializer (Io writes or reads; R is the record, const when writing).
template <class Io, class R>
void SyncImageLayerRecord(Io& io, R& r) {
  io.Field(r.visible);
  io.Field(r.active);
  io.Field(r.sound_volume);
  io.Field(r.motion);
  for (auto& t : r.layer_times) io.Field(t);
  for (auto& w : r.layer_waits) io.Field(w);
  io.Field(r.x);
  io.Field(r.y);
  io.Field(r.z);
  io.Field(r.alpha);
  io.Field(r.sound_channel);
  io.Field(r.direct_sound_channel);
  io.ShortString(r.file, 127);
  io.ShortString(r.second_file, 127);
  for (auto& v : r.hit) io.Field(v);
  io.Field(r.mouse_x);
  io.Field(r.mouse_y);
  for (auto& v : r.region) io.Field(v);
  io.Field(r.move_start_x);
  io.Field(r.move_start_y);
  io.Field(r.move_start_z);
  io.Field(r.move_target_x);
  io.Field(r.move_target_y);
  io.Field(r.move_target_z);
  io.Field(r.move_remaining);
  io.Field(r.move_duration);
  io.Field(r.alpha_start);
  io.Field(r.alpha_target);
  io.Field(r.alpha_remaining);
  io.Field(r.alpha_duration);
  io.Field(r.easing);
  io.ShortString(r.value_text, 127);
  io.Field(r.value_number);
  io.Field(r.align_h);
  io.Field(r.align_v);
  io.Field(r.input_mask);
  io.Field(r.draw_mask);
  io.Field(r.last_motion_seen);
  io.ShortString(r.watched_motion, 31);
  io.ShortString(r.event_text, 255);
}

class TImageLib {
 public:
  using Event = std::function<void(TImageLib&)>;

  TImageLib(TARGB8888CellDraw& renderer, PictureHost& host);
  virtual ~TImageLib();
  TImageLib(const TImageLib&) = delete;
  TImageLib& operator=(const TImageLib&) = delete;

  // ---- the virtual operations, in slot order ----
  virtual void Reset();
  virtual void Update(int32_t elapsed);
  // Queues the picture with the frame's group bits, moved by (ox, oy).
  virtual void Draw(int32_t bits, int32_t ox, int32_t oy);
  virtual void Show();
  virtual void Hide();
  virtual void Enable();
  virtual void Disable();
  virtual void RecordDeferred();
  virtual void ApplyDeferred();
  virtual bool HitTest(int32_t bits, int32_t& x, int32_t& y);

  // ---- the picture ----
  // file (and a second file that replaces image 0), or a "rect,l,t,r,b,$AARRGGBB"
  // text; with reuse, names equal to the loaded ones keep what is shown.
  // False (animation empty, both names kept unresolved) when the file does
  // not resolve or does not decode.
  bool LoadImage(std::string_view file, std::string_view second, bool reuse);
  void MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb);
  TAnimationBmp& Animation() { return *animation_; }
  const TAnimationBmp& Animation() const { return *animation_; }
  // The declared size, or the first image's, or 0.
  int Width() const;
  int Height() const;

  // ---- position, depth, opacity ----
  void MoveTo(int32_t x, int32_t y, int32_t z, int32_t duration);
  void FadeTo(int32_t alpha, int32_t duration);
  void SetEasing(int curve) { r_.easing = static_cast<uint8_t>(curve); }
  void SetAlign(int32_t horizontal, int32_t vertical);
  // Left, centre or right (top, centre, bottom) edge at the target position.
  int32_t EdgeX(int which) const;
  int32_t EdgeY(int which) const;
  int32_t TargetZ() const { return r_.move_target_z; }
  int32_t X() const { return r_.x; }
  int32_t Y() const { return r_.y; }
  int32_t Z() const { return r_.z; }
  int32_t Alpha() const { return r_.alpha; }

  // ---- motions ----
  void SetMotion(int motion, bool force);
  void SetMotionByName(std::string_view name, bool force);
  int CurrentMotion() const { return animation_->CurrentMotion(); }
  std::string MotionName(int motion) const { return animation_->MotionName(motion); }

  // ---- interaction ----
  void SetHitRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetRegion(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetInputMask(int32_t bits) { r_.input_mask = bits; }
  void SetDrawMask(int32_t bits) { r_.draw_mask = bits; }
  // Hover tracking ("*OnMouse" and "*OffMouse" with their events); buttons
  // add their looks.
  virtual void MouseMove(int32_t bits, int32_t x, int32_t y);
  bool PointInside(int32_t x, int32_t y) const;
  Event OnMouseLeave, OnMouseEnter, OnMotionEvent;
  void SetMotionEvent(std::string_view motion, std::string_view text);

  // ---- sounds, values ----
  void SetSoundChannel(int32_t channel);
  void SetDSoundChannel(int32_t channel);
  void SetSoundVolume(int32_t volume);
  void SetValue(std::string_view text) { r_.value_text = std::string(text); }
  void SetValueNumber(int32_t n) { r_.value_number = n; }

  // ---- state ----
  PictureHost& Host() const { return host_; }
  bool Visible() const { return r_.visible != 0; }
  bool Active() const { return r_.active != 0; }
  const std::string& FileName() const { return r_.file; }
  const std::string& SecondFileName() const { return r_.second_file; }
  const ImageLayerRecord& Record() const { return r_; }
  // The record as it would be saved: the animation's motion, clocks and
  // sound channels refreshed into it first.
  ImageLayerRecord SavedRecord();
  // Restores a loaded record: reloads its files (without reuse), restores
  // the animation's state, shows the layer when it was visible, then takes
  // every field of the record.
  void RestoreRecord(const ImageLayerRecord& record);
  // The layer's saved state: the record above (message windows add theirs).
  // Load is false, and the layer unchanged, when the record is damaged.
  virtual void SaveState(RecordWriter& out);
  virtual bool LoadState(RecordReader& in);
  // "xyza(x,y,z,alpha)file(file,second)show(0|1)motion(n,name)".
  std::string Describe() const;

 protected:
  // The last pointer position reported to the layer.
  void StorePointer(int32_t x, int32_t y) {
    r_.mouse_x = x;
    r_.mouse_y = y;
  }
  // Whether the group bits meet the layer's input mask.
  bool TakesInput(int32_t bits) const { return (bits & r_.input_mask) != 0; }

  TARGB8888CellDraw& renderer_;
  PictureHost& host_;

 private:
  bool Deferred() const { return host_.SceneSkipActive(); }
  int AlignOffset(int align, int extent) const;
  int Extent(bool horizontal) const;
  int32_t Edge(int which, int32_t target, int align, int extent) const;

  // Requests recorded while the scene-skip picture is shown.
  std::string deferred_file_, deferred_second_, deferred_motion_;
  uint8_t deferred_active_ = 0;
  std::unique_ptr<TAnimationBmp> animation_;
  ImageLayerRecord r_;
};

}  // namespace kel

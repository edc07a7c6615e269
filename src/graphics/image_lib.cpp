/*
 * Loads, moves, fades, animates and draws one picture layer. Nearly all persistent state sits in
 * the record r_, while the animation object owns the running motion, its clocks and the images.
 * Update turns the remaining times into position and opacity, and Draw then queues the picture
 * from those values. While the host reports a scene skip, load, motion and enable requests are
 * only noted in the deferred fields, and ApplyDeferred replays them afterwards. Saving first
 * copies the animation's state back into the record.
 */
#include "graphics/image_lib.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "graphics/argb8888.h"
#include "graphics/cell_draw.h"
#include "graphics/easing.h"
#include "platform/false_warnings.h"
#include "storage/key_value.h"
#include "storage/record_io.h"
#include "text/cp932.h"

namespace kel {

namespace {

constexpr const char* kOnMouse = "*OnMouse";
constexpr const char* kOffMouse = "*OffMouse";
constexpr const char* kEnableMotion = "*Enable";
constexpr const char* kDisableMotion = "*Disable";

bool Meets(int32_t bits, int32_t mask) { return (bits & mask) != 0; }

// A "rect,left,top,right,bottom,$AARRGGBB" text (lower-cased, exactly six
// parts): the rectangle and its colour; parts that do not read take
// 0, 0, 800, 600 and -1.
bool ParseRect(std::string_view text, std::array<int32_t, 4>& edges, uint32_t& colour) {
  const std::string lower = text::LowerAscii(text);
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = lower.find(',', start);
    // For the last part comma is npos, and substr cuts the oversized count at the end of the text.
    // The views point into lower, which must outlive them.
    parts.push_back(std::string_view(lower).substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 6 || parts[0] != "rect") return false;
  const int32_t defaults[4] = {0, 0, 800, 600};
  for (int i = 0; i < 4; ++i)
    edges[static_cast<size_t>(i)] =
        ParseSettingInt(parts[static_cast<size_t>(i) + 1]).value_or(defaults[i]);
  colour = static_cast<uint32_t>(ParseSettingInt(parts[5]).value_or(-1));
  return true;
}

}  // namespace

// Both references are kept, so renderer and host must outlive the layer. Reset is virtual, but
// called from here it runs this class's version, not an override.
TImageLib::TImageLib(TARGB8888CellDraw& renderer, PictureHost& host)
    : renderer_(renderer), host_(host), animation_(std::make_unique<TAnimationBmp>(host)) {
  r_.input_mask = r_.draw_mask = -1;
  Reset();
}

TImageLib::~TImageLib() = default;

// Event callbacks survive a reset. The closing RecordDeferred replaces requests still waiting with
// the emptied state, so a later ApplyDeferred cannot bring the old picture back.
void TImageLib::Reset() {
  animation_->Clear();
  r_ = ImageLayerRecord{};
  r_.sound_channel = host_.StreamChannelCount() - 2;
  r_.direct_sound_channel = host_.EffectChannelCount() - 2;
  animation_->SoundVolume = r_.sound_volume;
  animation_->SoundChannel = r_.sound_channel;
  animation_->DirectSoundChannel = r_.direct_sound_channel;
  RecordDeferred();
}

// ---- loading ----

bool TImageLib::LoadImage(std::string_view file, std::string_view second, bool reuse) {
  // True here means only that the request was noted; the file is not checked until ApplyDeferred.
  // Motion "0" replaces any motion noted for the previous picture.
  if (Deferred()) {
    deferred_file_ = std::string(file);
    deferred_second_ = std::string(second);
    KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a one-character literal
    deferred_motion_ = "0";
    KEL_GCC12_FALSE_WARNING_END
    return true;
  }
  if (file.empty()) {
    animation_->Clear();
    r_.file.clear();
    r_.second_file.clear();
    return true;
  }
  std::array<int32_t, 4> e{};
  uint32_t colour = 0;
  if (ParseRect(file, e, colour)) {
    Hide();
    animation_->MakeRect(e[0], e[1], e[2], e[3], colour);
    // The rectangle's text serves as its file name, so restoring a saved record rebuilds it
    // through this same branch.
    r_.file = std::string(file);
    r_.second_file.clear();
    return true;
  }
  const std::string first = host_.ResolveFile(file);
  const std::string other = second.empty() ? std::string() : host_.ResolveFile(second);
  // A name that does not resolve fails before Hide is called, so visibility stays as it was; a
  // file that fails to open or decode has already hidden the layer.
  const auto fail = [&] {
    animation_->Clear();
    r_.file = std::string(file);
    r_.second_file = std::string(second);
    return false;
  };
  if (first.empty()) return fail();
  // The comparison is between resolved names, since those are what a successful load stores.
  if (reuse && first == r_.file && other == r_.second_file) return true;
  Hide();
  std::optional<MemoryStream> a = host_.OpenFile(first);
  if (!a || !animation_->Load(*a, first)) return fail();
  if (!other.empty())
    if (std::optional<MemoryStream> b = host_.OpenFile(other)) animation_->ReplaceImage(0, *b, other);
  r_.file = first;
  r_.second_file = other;
  return true;
}

// Going through the text form gives rectangles the same deferral and saving as files. The longest
// text is 62 characters, so it fits the buffer.
void TImageLib::MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb) {
  char text[96];
  std::snprintf(text, sizeof text, "rect,%d,%d,%d,%d,$%.8x", left, top, right, bottom, argb);
  LoadImage(text, "", false);
}

// One nonzero declared side is enough to use the declared size for both: 640 x 0 gives height 0,
// not the first image's height.
int TImageLib::Extent(bool horizontal) const {
  const TAnimationBmp& a = *animation_;
  if (a.DeclaredWidth() != 0 || a.DeclaredHeight() != 0)
    return horizontal ? a.DeclaredWidth() : a.DeclaredHeight();
  const TARGB8888* first = a.Image(0);
  return first ? (horizontal ? first->Width() : first->Height()) : 0;
}

int TImageLib::Width() const { return Extent(true); }
int TImageLib::Height() const { return Extent(false); }

// ---- position, depth, opacity ----

void TImageLib::MoveTo(int32_t x, int32_t y, int32_t z, int32_t duration) {
  // A new move starts from the previous target, not from where the layer is.
  r_.move_start_x = r_.move_target_x;
  r_.move_start_y = r_.move_target_y;
  r_.move_start_z = r_.move_target_z;
  r_.move_target_x = x;
  r_.move_target_y = y;
  r_.move_target_z = z;
  r_.move_duration = r_.move_remaining = std::max(duration, 0);
  // Without a duration the position is set at once, so a Draw before the next Update already shows
  // it.
  if (duration <= 0) {
    r_.x = x;
    r_.y = y;
    r_.z = z;
  }
}

// Like a move, a fade starts from the previous target: a fade from 255 to 0 interrupted halfway by
// FadeTo(255, 500) restarts from 0.
void TImageLib::FadeTo(int32_t alpha, int32_t duration) {
  r_.alpha_start = r_.alpha_target;
  r_.alpha_target = alpha;
  r_.alpha_duration = r_.alpha_remaining = std::max(duration, 0);
  if (duration <= 0) r_.alpha = alpha;
}

void TImageLib::SetAlign(int32_t horizontal, int32_t vertical) {
  r_.align_h = horizontal;
  r_.align_v = vertical;
}

int TImageLib::AlignOffset(int align, int extent) const {
  if (align == 1) return extent / 2;
  if (align == 2) return extent;
  return 0;
}

// With target 400, alignment 1 and extent 200 the start is 300, so the edges 0, 1 and 2 are 300,
// 400 and 500. The sums are 64-bit and clamped, so extreme targets do not wrap.
int32_t TImageLib::Edge(int which, int32_t target, int align, int extent) const {
  const int64_t start = int64_t{target} - AlignOffset(align, extent);
  const int64_t edge = which == 1 ? start + extent / 2 : which == 2 ? start + extent : start;
  return static_cast<int32_t>(std::clamp<int64_t>(edge, INT32_MIN, INT32_MAX));
}

// Based on the move's target, so during a move the hit and region tests already work at the
// destination while Draw follows the current position.
int32_t TImageLib::EdgeX(int which) const {
  return Edge(which, r_.move_target_x, r_.align_h, Width());
}
int32_t TImageLib::EdgeY(int which) const {
  return Edge(which, r_.move_target_y, r_.align_v, Height());
}

// ---- motions ----

void TImageLib::SetMotion(int motion, bool force) {
  if (Deferred()) {
    deferred_motion_ = std::to_string(motion);
    return;
  }
  // A name lookup that yields -1 leaves the running motion alone, even with force.
  if (motion == -1) return;
  if (motion == animation_->CurrentMotion() && !force) return;
  // Starting a motion on an inactive layer hides it, so callers that want it seen must set active
  // first.
  if (!Active()) Hide();
  animation_->SetMotion(motion);
}

void TImageLib::SetMotionByName(std::string_view name, bool force) {
  if (Deferred()) {
    deferred_motion_ = std::string(name);
    return;
  }
  SetMotion(animation_->FindMotion(name), force);
}

// ---- per frame ----

void TImageLib::Update(int32_t elapsed) {
  elapsed = std::max(elapsed, 0);
  r_.move_remaining = std::max(0, r_.move_remaining - elapsed);
  // With 250 of 1000 ms left c is 768, so a linear move from 0 to 400 stands at 300.
  const int32_t c = easing::Progress(r_.move_remaining, r_.move_duration);
  r_.x = easing::Interp(r_.move_start_x, r_.move_target_x, r_.easing, c);
  r_.y = easing::Interp(r_.move_start_y, r_.move_target_y, r_.easing, c);
  r_.z = easing::Interp(r_.move_start_z, r_.move_target_z, r_.easing, c);
  r_.alpha_remaining = std::max(0, r_.alpha_remaining - elapsed);
  // Fades are linear whatever easing the layer uses for its moves.
  r_.alpha = easing::Interp(r_.alpha_start, r_.alpha_target, 1,
                            easing::Progress(r_.alpha_remaining, r_.alpha_duration));
  // Moves and fades run on while the layer is hidden; the animation and its motion event do not.
  if (!Visible()) return;
  animation_->Advance(elapsed);
  animation_->Hits().Add(r_.hit[0], r_.hit[1], r_.hit[2], r_.hit[3], -1);
  const int h = r_.visible == 1 ? animation_->CurrentMotion() : -1;
  // The event fires once on the change into the watched motion, not on every frame of it. A fresh
  // record has 0 as the last motion seen, so starting in motion 0 raises nothing.
  if (h != r_.last_motion_seen && !r_.watched_motion.empty() &&
      text::EqualsNoCase(animation_->MotionName(h), r_.watched_motion) && OnMotionEvent)
    OnMotionEvent(*this);
  // Stores the motion from before the handler ran, so one the handler starts is noticed at the
  // next update. The handler must not destroy the layer, as r_ is written here.
  r_.last_motion_seen = h;
}

void TImageLib::Draw(int32_t bits, int32_t ox, int32_t oy) {
  if (!Meets(bits, r_.draw_mask) || !Visible() || r_.file.empty() || r_.alpha <= 0) return;
  // A region with no width or no height is off. Otherwise the picture is drawn only while the last
  // reported pointer lies inside it, right and bottom edges excluded.
  if (r_.region[0] != r_.region[2] && r_.region[1] != r_.region[3]) {
    const int64_t mx = int64_t{r_.mouse_x} - EdgeX(0), my = int64_t{r_.mouse_y} - EdgeY(0);
    if (mx < r_.region[0] || mx >= r_.region[2] || my < r_.region[1] || my >= r_.region[3]) return;
  }
  const int64_t x = int64_t{ox} + r_.x - AlignOffset(r_.align_h, Width());
  const int64_t y = int64_t{oy} + r_.y - AlignOffset(r_.align_v, Height());
  animation_->Draw(renderer_, static_cast<float>(x), static_cast<float>(y),
                   static_cast<float>(r_.z), std::min(r_.alpha, 255));
}

void TImageLib::Show() { r_.visible = r_.active = 1; }

void TImageLib::Hide() { r_.visible = r_.active = 0; }

void TImageLib::Enable() {
  if (Deferred()) {
    r_.visible = r_.active = 1;
    deferred_active_ = 1;
    return;
  }
  const bool was = Active();
  // Set before the motion starts, because SetMotion would hide a layer that is still inactive.
  r_.visible = r_.active = 1;
  if (!was) SetMotionByName(kEnableMotion, true);
}

void TImageLib::Disable() {
  if (Deferred()) {
    Hide();
    deferred_active_ = 0;
    return;
  }
  if (Active()) {
    const int look = animation_->FindMotion(kDisableMotion);
    if (r_.visible == 1 && look >= 0) {
      // The motion must start before active is cleared; in the other order SetMotion would hide
      // the layer and the disabled look would be lost. A second Disable leaves that look in place.
      SetMotion(look, false);
      r_.active = 0;  // visible in its disabled look
    } else {
      Hide();
    }
  } else if (r_.visible != 1) {
    Hide();
  }
}

// Takes the present state as the starting request, so ApplyDeferred with nothing asked in between
// reproduces it.
void TImageLib::RecordDeferred() {
  deferred_file_ = r_.file;
  deferred_second_ = r_.second_file;
  deferred_active_ = r_.active;
  deferred_motion_ = animation_->MotionName(animation_->CurrentMotion());
}

void TImageLib::ApplyDeferred() {
  // Copies first: the calls below may record the deferred fields again.
  const std::string file = deferred_file_, second = deferred_second_, motion = deferred_motion_;
  const bool active = deferred_active_ != 0;
  // Reuse keeps an unchanged picture loaded. The active state comes next and the motion last,
  // because SetMotion hides inactive layers.
  LoadImage(file, second, true);
  if (active)
    Enable();
  else
    Hide();
  // The motion may have been noted as a number or a name; text that reads as a number is taken as
  // one.
  if (std::optional<int32_t> number = ParseSettingInt(motion))
    SetMotion(*number, true);
  else
    SetMotionByName(motion, true);
}

bool TImageLib::HitTest(int32_t, int32_t&, int32_t&) { return false; }

// ---- interaction ----

void TImageLib::SetHitRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  r_.hit = {left, top, right, bottom};
}

void TImageLib::SetRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  r_.region = {left, top, right, bottom};
}

bool TImageLib::PointInside(int32_t x, int32_t y) const {
  const int64_t px = int64_t{x} - EdgeX(0), py = int64_t{y} - EdgeY(0);
  // An offset beyond 32 bits counts as outside; narrowing it could wrap it onto a hit area.
  if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) return false;
  return animation_->Hits().Contains(static_cast<int32_t>(px), static_cast<int32_t>(py));
}

void TImageLib::MouseMove(int32_t bits, int32_t x, int32_t y) {
  // Stored even for an inactive layer, since the region test in Draw needs the current pointer.
  r_.mouse_x = x;
  r_.mouse_y = y;
  if (!Active() || !Meets(bits, r_.input_mask)) return;
  const int onMouse = animation_->FindMotion(kOnMouse);
  // Hovering is read off the running motion, not kept in a flag, so another motion ends it without
  // OnMouseLeave.
  const bool over = onMouse >= 0 && animation_->CurrentMotion() == onMouse;
  if (PointInside(x, y)) {
    if (over) return;
    SetMotionByName(kOnMouse, true);
    if (OnMouseEnter) OnMouseEnter(*this);
  } else if (over) {
    SetMotionByName(kOffMouse, true);
    if (OnMouseLeave) OnMouseLeave(*this);
  }
}

void TImageLib::SetMotionEvent(std::string_view motion, std::string_view text) {
  r_.watched_motion = std::string(motion);
  r_.event_text = std::string(text);
}

// The sound setters write both copies: the animation's is the one in use, and SavedRecord
// overwrites the record's from it.
void TImageLib::SetSoundChannel(int32_t channel) {
  r_.sound_channel = channel;
  animation_->SoundChannel = channel;
}

void TImageLib::SetDSoundChannel(int32_t channel) {
  r_.direct_sound_channel = channel;
  animation_->DirectSoundChannel = channel;
}

void TImageLib::SetSoundVolume(int32_t volume) {
  r_.sound_volume = volume;
  animation_->SoundVolume = volume;
}

// ---- saved state ----

ImageLayerRecord TImageLib::SavedRecord() {
  r_.sound_volume = animation_->SoundVolume;
  r_.sound_channel = animation_->SoundChannel;
  r_.direct_sound_channel = animation_->DirectSoundChannel;
  r_.motion = animation_->CurrentMotion();
  for (int i = 0; i < ImageLayerRecord::kLayers; ++i) {
    r_.layer_times[static_cast<size_t>(i)] = animation_->LayerClock(i);
    r_.layer_waits[static_cast<size_t>(i)] = animation_->LayerWait(i);
  }
  return r_;
}

// The record must not be this layer's own Record(), because Reset clears that before it is read.
void TImageLib::RestoreRecord(const ImageLayerRecord& record) {
  Reset();
  if (!record.file.empty()) LoadImage(record.file, record.second_file, false);
  SetSoundVolume(record.sound_volume);
  SetSoundChannel(record.sound_channel);
  SetDSoundChannel(record.direct_sound_channel);
  // Goes straight to the animation, past SetMotion's deferral and its hiding of inactive layers.
  // The saved clocks follow, so they are the last values set.
  animation_->SetMotion(record.motion);
  for (int i = 0; i < ImageLayerRecord::kLayers; ++i) {
    animation_->SetLayerClock(i, record.layer_times[static_cast<size_t>(i)]);
    animation_->SetLayerWait(i, record.layer_waits[static_cast<size_t>(i)]);
  }
  SetHitRect(record.hit[0], record.hit[1], record.hit[2], record.hit[3]);
  if (record.visible == 1) Show();
  // Comes last because loading and showing have changed names and flags; the saved values win,
  // even when the file failed to load.
  r_ = record;
}

std::string TImageLib::Describe() const {
  const int motion = animation_->CurrentMotion();
  return "xyza(" + std::to_string(r_.x) + "," + std::to_string(r_.y) + "," +
         std::to_string(r_.z) + "," + std::to_string(r_.alpha) + ")file(" + r_.file + "," +
         r_.second_file + ")show(" + (Visible() ? "1" : "0") + ")motion(" +
         std::to_string(motion) + "," + animation_->MotionName(motion) + ")";
}

void TImageLib::SaveState(RecordWriter& out) {
  const ImageLayerRecord r = SavedRecord();
  SyncImageLayerRecord(out, r);
}

bool TImageLib::LoadState(RecordReader& in) {
  // Read into a local record, so the layer is touched only once every field has been read and the
  // reader is still good.
  ImageLayerRecord r;
  SyncImageLayerRecord(in, r);
  if (!in.Ok()) return false;
  RestoreRecord(r);
  return true;
}

}  // namespace kel

/*
 * Plays layered key-frame animations: it loads one from a stream, or builds a one-picture or
 * one-rectangle motion, then advances a clock per layer and turns the keys around each clock into
 * queued draws and hit areas. Load and MakeRect start from Clear and fill motions_; SetMotion and
 * Advance move clock_ and wait_, which Draw leaves alone. Draw and the hit refill both walk the
 * layers through EachFrame, where layer 0 is the parent whose position, colours and opacity act on
 * the others. Hit areas are as old as the last Advance. Images and waves are borrowed from the
 * host and handed back on release, except surfaces marked owned, which are deleted here.
 */
#include "graphics/animation_bmp.h"

#include <algorithm>
#include <cmath>

#include "graphics/anim_curves.h"
#include "graphics/argb8888.h"
#include "graphics/cell_draw.h"
#include "graphics/pixel_math.h"
#include "text/cp932.h"

namespace kel {

using anim::AnimKey;

// ---- THitStack ----

void THitStack::Add(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id) {
  // A full stack drops further areas silently, so the areas of the earliest layers are the ones
  // kept.
  if (count_ >= kMax) return;
  hits_[static_cast<size_t>(count_++)] = {left, top, right, bottom, id};
}

// Right and bottom edges are outside: an area 0, 0, 10, 10 holds the point 9, 9 but not 10, 10, so
// touching areas never both claim a point.
bool THitStack::Contains(int32_t x, int32_t y) const {
  for (int i = 0; i < count_; ++i) {
    const Hit& h = hits_[static_cast<size_t>(i)];
    if (x >= h.left && x < h.right && y >= h.top && y < h.bottom) return true;
  }
  return false;
}

// ---- TAnimationBmp ----

namespace {

std::string_view WithoutFolder(std::string_view name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// A dot inside a folder name does not count: "a.b/c" has its dot before the last slash and comes
// back whole.
std::string_view WithoutExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("\\/");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

// The result keeps its dot and is lower case, so "X.PNG" gives ".png"; a name without an extension
// gives an empty string.
std::string Extension(std::string_view name) {
  const std::string_view stem = WithoutExtension(name);
  return text::LowerAscii(name.substr(stem.size()));
}

int16_t ClampI16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// Key blends 0 to 5 are the blend modes 2 to 7; other values alpha.
int ModeOfBlend(uint8_t blend) { return blend <= 5 ? blend + 2 : kBmAlpha; }

// Per-channel product of two RGB colours, divided by 255.
uint32_t MultiplyColours(uint32_t a, uint32_t b) {
  // White is neutral, since 255 * x / 255 is x; two channels of 128 give 16384 / 255 = 64.
  int ch[3];
  for (int c = 0; c < 3; ++c) ch[c] = px::Ch(a, c) * px::Ch(b, c) / 255;
  return px::Pack(ch[0], ch[1], ch[2], 0);
}

}  // namespace

// In last_run_, -1 means that no key of the layer has run its command yet.
TAnimationBmp::TAnimationBmp(AnimationHost& host) : host_(host) { last_run_.fill(-1); }

// Clear hands images and waves back through host_, so the host must outlive this object.
TAnimationBmp::~TAnimationBmp() { Clear(); }

// Resetting the entry drops the pointer, so releasing the same entry twice does nothing the second
// time.
void TAnimationBmp::ReleaseImage(ImageEntry& e) {
  if (e.owned)
    delete e.surface;
  else if (e.surface)
    host_.ReleaseImage(e.surface);
  e = ImageEntry{};
}

// The entries hold plain pointers, so each must be released before the vectors are emptied.
// SoundVolume goes back to 255 too: a caller's volume has to be set after loading, not before.
void TAnimationBmp::Clear() {
  for (ImageEntry& e : images_) ReleaseImage(e);
  for (SoundEntry& s : sounds_)
    if (s.wave) host_.ReleaseWave(s.wave);
  images_.clear();
  sounds_.clear();
  motions_.clear();
  name_.clear();
  key_prefix_.clear();
  width_ = height_ = 0;
  hits_.Clear();
  motion_ = 0;
  SoundVolume = 255;
  clock_.fill(0);
  wait_.fill(0);
  last_run_.fill(-1);
  last_run_motion_ = -1;
}

// Picks the reader by extension. For "anim/Chara.b", name_ becomes "Chara" while key_prefix_ keeps
// the folder, "anim/Chara", and starts the names given to the host. Failure clears again, because
// the two names are already set by then.
bool TAnimationBmp::Load(MemoryStream& stream, std::string_view fileName) {
  Clear();
  const std::string ext = Extension(fileName);
  name_ = std::string(WithoutExtension(WithoutFolder(fileName)));
  key_prefix_ = std::string(WithoutExtension(fileName));
  if (ext == ".b") {
    // The animation begins at the stream's current position, not at its first byte; the minimum
    // keeps subspan within its precondition.
    const size_t start = std::min(stream.Position(), stream.Size());
    const std::span<const uint8_t> bytes = stream.Bytes().subspan(start);
    anim::AnimReadResult r = anim::ReadAnimationFile(bytes);
    if (!r.ok()) {
      Clear();
      return false;
    }
    Take(r.file, stream, start);
    // Take leaves the stream wherever the last entry was read, so it is moved to the end as if the
    // whole file had been consumed.
    stream.Seek(stream.Size());
    return true;
  }
  if (ext == ".bmp" || ext == ".jpg" || ext == ".png") return LoadStill(stream, fileName);
  Clear();
  return false;
}

// Fills every key slot, one second apart, so slots beyond the caller's count hold neutral keys.
// ShowForever relies on this spacing for its second key.
TAnimationBmp::Layer TAnimationBmp::NewLayer(std::string name) {
  Layer l;
  l.name = std::move(name);
  for (int i = 0; i < kMaxKeys; ++i) l.keys[static_cast<size_t>(i)] = anim::ClearedKey(i * 1000);
  const std::string lower = text::LowerAscii(l.name);
  if (lower == "*message" || lower == "*mesalpha") l.special = Layer::kMessage;
  if (lower == "*messurface") l.special = Layer::kMessageSurface;
  return l;
}

void TAnimationBmp::Take(const anim::AnimFile& f, MemoryStream& stream, size_t start) {
  width_ = static_cast<int>(std::min<uint32_t>(f.width, INT32_MAX));
  height_ = static_cast<int>(std::min<uint32_t>(f.height, INT32_MAX));
  for (const anim::AnimMotion& fm : f.motions) {
    Motion m;
    m.name = fm.name;
    // The clock, wait and last-run arrays are indexed by layer number, so a motion must never hold
    // more than kMaxLayers layers.
    const size_t layers = std::min<size_t>(fm.layers.size(), kMaxLayers);
    for (size_t i = 0; i < layers; ++i) {
      Layer l = NewLayer(fm.layers[i].name);
      l.count = static_cast<int>(std::min<size_t>(fm.layers[i].keys.size(), kMaxKeys));
      std::copy_n(fm.layers[i].keys.begin(), l.count, l.keys.begin());
      m.layers.push_back(std::move(l));
    }
    motions_.push_back(std::move(m));
  }
  // An entry's bytes lie inside the stream: the caches read them in place.
  const auto offsetOf = [&](const anim::AnimEntry& e) {
    // The two starts cancel out: an entry 500 bytes into the stream, with start 100, gives 100 +
    // (500 - 100) = 500, a position in the stream as Seek needs.
    return start + static_cast<size_t>(e.bytes.data() - stream.Data() - start);
  };
  for (size_t i = 0; i < f.images.size(); ++i) {
    const anim::AnimEntry& e = f.images[i];
    ImageEntry entry;
    entry.kind = e.kind;
    if (!e.bytes.empty()) {
      stream.Seek(offsetOf(e));
      entry.surface = host_.AcquireImage(stream, static_cast<int32_t>(e.bytes.size()),
                                         key_prefix_ + "_Image_ImgDat" + std::to_string(i) +
                                             anim::ImageKindExtension(e.kind));
    }
    // An entry without bytes is still added, with no surface, because keys refer to images by
    // position; skipping it would shift all later indices.
    images_.push_back(entry);
  }
  for (size_t i = 0; i < f.sounds.size(); ++i) {
    const anim::AnimEntry& e = f.sounds[i];
    SoundEntry entry;
    entry.kind = e.kind;
    entry.name = e.name;
    if (!e.bytes.empty()) {
      stream.Seek(offsetOf(e));
      entry.wave = host_.AcquireWave(stream, static_cast<int32_t>(e.bytes.size()),
                                     key_prefix_ + "_Sound_SndDat" + std::to_string(i) +
                                         anim::SoundKindExtension(e.kind));
    }
    sounds_.push_back(std::move(entry));
  }
}

// NewLayer puts the second keys at 1000 ms. On reaching that time the picture layer jumps to key 0
// within the same step, so it never rests on its end. The parent does stop at 1000, but both its
// keys are neutral, so the picture is unaffected.
TAnimationBmp::Motion TAnimationBmp::ShowForever(const AnimKey& key0) {
  // Layer 0 is a neutral parent; layer 1 draws key 0 and jumps back to it
  // every second.
  Motion m;
  Layer parent = NewLayer("");
  parent.count = 2;
  Layer picture = NewLayer("");
  picture.count = 2;
  picture.keys[0] = key0;
  picture.keys[1].control = anim::kCtlJump;
  picture.keys[1].param = 0;
  m.layers.push_back(std::move(parent));
  m.layers.push_back(std::move(picture));
  return m;
}

bool TAnimationBmp::LoadStill(MemoryStream& stream, std::string_view fileName) {
  const size_t length = stream.Remaining();
  TARGB8888* surface =
      length == 0 ? nullptr
                  : host_.AcquireImage(stream, static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)),
                                       fileName);
  if (!surface) {
    Clear();
    return false;
  }
  // A cleared key names image 0, so this must be the first entry; Load has emptied the list
  // before.
  images_.push_back({3, surface, false});
  AnimKey k = anim::ClearedKey(0);
  k.draw = anim::kDrawImage;
  k.src = {0, 0, ClampI16(surface->Width()), ClampI16(surface->Height())};
  k.dst = k.src;
  motions_.push_back(ShowForever(k));
  return true;
}

// Splits the colour over the key: 0x80FF0000 becomes opacity 128 and multiply colour 0xFF0000. No
// image is needed for a fill.
void TAnimationBmp::MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                             uint32_t argb) {
  Clear();
  AnimKey k = anim::ClearedKey(0);
  k.draw = anim::kDrawFill;
  k.dst = {ClampI16(left), ClampI16(top), ClampI16(right), ClampI16(bottom)};
  k.multiply = argb & 0xFFFFFF;
  k.opacity = static_cast<uint8_t>(argb >> 24);
  motions_.push_back(ShowForever(k));
}

// The new image is acquired before the old one is released, so a failure leaves the old one in
// place. An index past the end grows the list: index 5 with two images leaves 2 to 4 without a
// surface, and keys naming those draw nothing.
bool TAnimationBmp::ReplaceImage(int index, MemoryStream& stream, std::string_view name) {
  if (index < 0 || index >= static_cast<int>(anim::kMaxCount)) return false;
  const size_t length = stream.Remaining();
  TARGB8888* surface =
      length == 0 ? nullptr
                  : host_.AcquireImage(stream, static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)),
                                       name);
  if (!surface) return false;
  if (index >= static_cast<int>(images_.size())) images_.resize(static_cast<size_t>(index) + 1);
  ReleaseImage(images_[static_cast<size_t>(index)]);
  images_[static_cast<size_t>(index)] = {3, surface, false};
  return true;
}

void TAnimationBmp::SetImageSurface(int index, const TARGB8888& surface) {
  if (index < 0 || index >= static_cast<int>(anim::kMaxCount)) return;
  if (index >= static_cast<int>(images_.size())) images_.resize(static_cast<size_t>(index) + 1);
  ImageEntry& e = images_[static_cast<size_t>(index)];
  ReleaseImage(e);
  auto* copy = new TARGB8888();
  copy->Assign(&surface);
  // Marked owned, so ReleaseImage deletes this surface instead of handing it to the host.
  e = {3, copy, true};
}

// The pointer is good only until the entry is replaced or the animation cleared.
const TARGB8888* TAnimationBmp::Image(int index) const {
  if (index < 0 || index >= static_cast<int>(images_.size())) return nullptr;
  return images_[static_cast<size_t>(index)].surface;
}

int32_t TAnimationBmp::LayerClock(int layer) const {
  return layer >= 0 && layer < kMaxLayers ? clock_[static_cast<size_t>(layer)] : 0;
}
int32_t TAnimationBmp::LayerWait(int layer) const {
  return layer >= 0 && layer < kMaxLayers ? wait_[static_cast<size_t>(layer)] : 0;
}
// The layer's last-run mark stays as it is, so moving the clock within the same key does not
// repeat its command. Hit areas follow at the next Advance.
void TAnimationBmp::SetLayerClock(int layer, int32_t ms) {
  if (layer >= 0 && layer < kMaxLayers) clock_[static_cast<size_t>(layer)] = ms;
}
void TAnimationBmp::SetLayerWait(int layer, int32_t ms) {
  if (layer >= 0 && layer < kMaxLayers) wait_[static_cast<size_t>(layer)] = ms;
}

const TAnimationBmp::Motion* TAnimationBmp::Current() const {
  if (motion_ < 0 || motion_ >= static_cast<int>(motions_.size())) return nullptr;
  return &motions_[static_cast<size_t>(motion_)];
}

// The first of several equal names wins. The -1 for no match can go straight to SetMotion, which
// ignores it.
int TAnimationBmp::FindMotion(std::string_view name) const {
  for (size_t i = 0; i < motions_.size(); ++i)
    if (text::EqualsNoCase(motions_[i].name, name)) return static_cast<int>(i);
  return -1;
}

std::string TAnimationBmp::MotionName(int index) const {
  if (index < 0 || index >= static_cast<int>(motions_.size())) return {};
  return motions_[static_cast<size_t>(index)].name;
}

// Restarts even when the motion is already current; a bad index changes nothing. Each layer begins
// at the time of its kCtlStart key, or at 0 without one; with several such keys the last wins.
void TAnimationBmp::SetMotion(int motion) {
  if (motion < 0 || motion >= static_cast<int>(motions_.size())) return;
  motion_ = motion;
  last_run_.fill(-1);
  last_run_motion_ = motion;
  clock_.fill(0);
  wait_.fill(0);
  const Motion& m = motions_[static_cast<size_t>(motion)];
  for (size_t i = 0; i < m.layers.size(); ++i) {
    const Layer& l = m.layers[i];
    for (int k = 0; k < l.count; ++k)
      if (l.keys[static_cast<size_t>(k)].control == anim::kCtlStart)
        clock_[i] = l.keys[static_cast<size_t>(k)].time;
  }
}

// Finished means every layer with keys has reached its last key. A ShowForever motion never does,
// since its picture layer keeps jumping back.
bool TAnimationBmp::IsFinished() const {
  const Motion* m = Current();
  if (!m) return true;
  for (size_t i = 0; i < m->layers.size(); ++i) {
    const Layer& l = m->layers[i];
    if (l.count > 0 && clock_[i] < l.keys[static_cast<size_t>(l.count - 1)].time) return false;
  }
  return true;
}

void TAnimationBmp::PlaySound(int index) {
  if (index < 0 || index >= static_cast<int>(sounds_.size())) return;
  const SoundEntry& s = sounds_[static_cast<size_t>(index)];
  if (!s.wave) return;
  host_.PlayEffect(DirectSoundChannel, *s.wave, s.name, SoundVolume);
}

// Index of the key in force, or -1 before the first key or without keys. With keys at 0, 1000 and
// 2000, clock 1500 gives 1. The scan stops at the first later key, so times must ascend; of equal
// times the last key wins.
int TAnimationBmp::KeyAt(const Layer& l, int32_t clock) const {
  int k = 0;
  while (k < l.count && l.keys[static_cast<size_t>(k)].time <= clock) ++k;
  return std::min(k, l.count) - 1;
}

// Time is cut into steps of at most kStepMs, because a layer acts on only one key per step and a
// long step could pass over keys. Hits are refilled even when elapsed is 0.
void TAnimationBmp::Advance(int32_t elapsed) {
  while (elapsed > 0) {
    const int32_t step = std::min(elapsed, kStepMs);
    elapsed -= step;
    Step(step);
  }
  RefillHits();
}

void TAnimationBmp::Step(int32_t step) {
  const Motion* m = Current();
  if (!m) return;
  // After a load without SetMotion this is where the marks are tied to motion 0; its kCtlStart
  // keys are then not applied.
  if (last_run_motion_ != motion_) {
    last_run_.fill(-1);
    last_run_motion_ = motion_;
  }
  for (size_t i = 0; i < m->layers.size(); ++i) {
    const Layer& l = m->layers[i];
    if (l.count == 0) continue;
    const int32_t end = l.keys[static_cast<size_t>(l.count - 1)].time;
    int32_t& clock = clock_[i];
    int32_t& wait = wait_[i];
    // The last key's command therefore runs in the step that reaches it, and not for a layer that
    // was placed on it.
    if (clock == end) continue;  // the layer has ended
    // Time left over from a wait moves the clock: wait 30 with step 50 gives d = -20, so the clock
    // gains 20. With wait 100, d is 50 and the clock stands still.
    const int64_t d = static_cast<int64_t>(wait) - step;
    if (d <= 0) {
      clock = static_cast<int32_t>(std::clamp<int64_t>(int64_t{clock} - d, INT32_MIN, INT32_MAX));
      wait = 0;
    } else {
      wait = static_cast<int32_t>(d);
    }
    // Cut to the end before the key is looked up, so an overshoot still lands exactly on the last
    // key.
    clock = std::min(clock, end);
    const int k = KeyAt(l, clock);
    if (k < 0) continue;
    const AnimKey& key = l.keys[static_cast<size_t>(k)];
    // How far the clock has run past the key. Jumps carry it over to keep time: a jump key at 1000
    // met at 1016, with a target at 200, continues at 216.
    const int64_t o = int64_t{clock} - key.time;
    const auto jumpTo = [&](int target) {
      // A target beyond the layer's keys is ignored.
      if (target < l.count)
        clock = static_cast<int32_t>(std::clamp<int64_t>(
            l.keys[static_cast<size_t>(target)].time + o, INT32_MIN, INT32_MAX));
    };
    // These controls are tested on every step spent on the key; those in the second switch run
    // once on entering it, or a wait would renew itself forever.
    switch (key.control) {
      case anim::kCtlJump:
        jumpTo(key.param);
        break;
      case anim::kCtlLip: {
        const double level = std::clamp(host_.StreamLevel(SoundChannel), 0.0, 1.0);
        // A level of 0.12 gives 31 and stays; 0.13 gives 33 and jumps.
        if (std::lround(255 * level) > 32) jumpTo(key.param);
        break;
      }
      case anim::kCtlMotion:
        if (key.param < motions_.size()) {
          SetMotion(key.param);
          const Motion& next = motions_[static_cast<size_t>(motion_)];
          for (size_t j = 0; j < next.layers.size(); ++j)
            clock_[j] = static_cast<int32_t>(std::clamp<int64_t>(clock_[j] + o, INT32_MIN, INT32_MAX));
          // SetMotion has reset the clocks this loop works on, so going on with the old motion's
          // layers would move the new one's.
          return;  // the step ends with the new motion
        }
        break;
      case anim::kCtlEnd:
        // Later layers now stand on their end and are skipped by this same step, so their last
        // keys' commands do not run.
        for (size_t j = 0; j < m->layers.size(); ++j) {
          const Layer& lj = m->layers[j];
          if (lj.count > 0) clock_[j] = lj.keys[static_cast<size_t>(lj.count - 1)].time;
        }
        break;
      default:
        break;
    }
    // A jump also leaves its own key marked here, so a wait or sound key inside a loop runs again
    // on each pass.
    if (last_run_[i] == k) continue;
    last_run_[i] = k;
    const int32_t p = key.param;
    switch (key.control) {
      // With param 3, kCtlWait waits 3000 ms and kCtlWait10 30 ms. The wait counts from the next
      // step, as this step's time is already spent.
      case anim::kCtlWaitRandom: wait = host_.Random(p * 1000); break;
      case anim::kCtlWait: wait = p * 1000; break;
      case anim::kCtlSound: PlaySound(p); break;
      case anim::kCtlWaitRandom10: wait = host_.Random(p * 10); break;
      case anim::kCtlWait10: wait = p * 10; break;
      default: break;
    }
  }
}

// Interpolates from key k towards the next, with one more neighbour on each side for the curves.
// At the ends the nearest key is repeated: with three keys and k = 2, Q and R are both key 2. k
// must be a valid index.
void TAnimationBmp::Evaluate(const Layer& l, int k, int32_t clock, Frame& f) {
  const int n = l.count;
  const auto at = [&](int i) -> const AnimKey& { return l.keys[static_cast<size_t>(i)]; };
  const AnimKey& K = at(k);
  const AnimKey& P = at(std::max(k - 1, 0));
  const AnimKey& Q = at(std::min(k + 1, n - 1));
  const AnimKey& R = at(std::min(k + 2, n - 1));
  float t = 0;
  const int64_t span = int64_t{Q.time} - K.time;
  // On the last key Q is K itself, so the span is 0 and t stays 0. Otherwise keys at 1000 and 2000
  // with clock 1250 give t = 0.25.
  if (span != 0) {
    t = static_cast<float>(static_cast<double>(int64_t{clock} - K.time) / static_cast<double>(span));
    if (!(t >= 0)) t = 0;
    t = std::min(t, 1.0f);
  }
  const auto random = [this](int32_t n) { return host_.Random(n); };
  f.src = anim::CurveRect(K.src_curve, P.src, K.src, Q.src, R.src, t, random);
  f.dst = anim::CurveRect(K.dst_curve, P.dst, K.dst, Q.dst, R.dst, t, random);
  f.depth = anim::CurveValue(K.dst_curve, P.depth, K.depth, Q.depth, R.depth, t, random);
  if (K.colour_curve == 1) {
    // Whole-number weight from 0 to 255: t = 0.5 gives 127, so opacity going from 255 to 0 is then
    // 128.
    const int s = static_cast<int>(t * 255);
    f.add = anim::MixColour(K.add, Q.add, s);
    f.multiply = anim::MixColour(K.multiply, Q.multiply, s);
    f.opacity = (K.opacity * (255 - s) + Q.opacity * s) / 255;
  } else {
    f.add = K.add & 0xFFFFFF;
    f.multiply = K.multiply & 0xFFFFFF;
    f.opacity = K.opacity;
  }
}

// Visits the layers in order, each with its frame already combined with the parent's. Layer 0 must
// come first and is visited as well, whatever its draw type and even when hitsOnly is set.
template <class Visit>
void TAnimationBmp::EachFrame(float x, float y, float z, int alpha, bool hitsOnly, Visit visit) {
  const Motion* m = Current();
  if (!m) return;
  Frame parent;
  for (size_t i = 0; i < m->layers.size(); ++i) {
    const Layer& l = m->layers[i];
    const int k = KeyAt(l, clock_[i]);
    Frame f;
    if (i == 0) {
      if (k < 0) {
        // No parent: its offset alone, fully transparent, so nothing shows.
        parent = Frame{};
        parent.dst = {x, y, x, y};
        parent.depth = z;
        continue;
      }
      Evaluate(l, k, clock_[i], f);
      f.dst = {f.dst.left + x, f.dst.top + y, f.dst.right + x, f.dst.bottom + y};
      f.depth += z;
      // Stored before alpha and the message opacity are applied below. Otherwise alpha 128 would
      // reach a child twice and leave an opaque one at 64 instead of 128.
      parent = f;
    } else {
      if (k < 0) continue;
      const uint8_t draw = l.keys[static_cast<size_t>(k)].draw;
      if (draw == anim::kDrawNone || (hitsOnly && draw != anim::kDrawHit)) continue;
      Evaluate(l, k, clock_[i], f);
      // Only the parent's top left corner counts: at left 100 it moves a child's 20 to 60 to 120
      // to 160, and its size scales nothing.
      const float px = parent.dst.left, py = parent.dst.top;
      f.dst = {f.dst.left + px, f.dst.top + py, f.dst.right + px, f.dst.bottom + py};
      // Source rectangles shift as well, so one parent key can move all children to another part
      // of their images.
      const float sx = parent.src.left, sy = parent.src.top;
      f.src = {f.src.left + sx, f.src.top + sy, f.src.right + sx, f.src.bottom + sy};
      f.depth += parent.depth;
      f.add = px::AddColoursSaturated(f.add, parent.add);
      f.multiply = MultiplyColours(f.multiply, parent.multiply);
      f.opacity = f.opacity * parent.opacity / 255;
    }
    f.opacity = f.opacity * alpha / 255;
    if (l.special == Layer::kMessage) f.opacity = f.opacity * std::clamp(host_.MessageOpacity(), 0, 255) / 255;
    visit(l, l.keys[static_cast<size_t>(k)], f);
  }
}

// Areas are taken at origin 0, 0, not at the position given to Draw, so points tested must be
// relative to the animation. Opacity plays no part: a fully transparent hit area still counts.
void TAnimationBmp::RefillHits() {
  hits_.Clear();
  EachFrame(0, 0, 0, 255, true, [this](const Layer&, const AnimKey& key, const Frame& f) {
    // Layer 0 arrives here with any draw type, so the type has to be tested again.
    if (key.draw != anim::kDrawHit) return;
    hits_.Add(RoundSat(f.dst.left), RoundSat(f.dst.top), RoundSat(f.dst.right),
              RoundSat(f.dst.bottom), 0);
  });
}

void TAnimationBmp::Draw(TARGB8888CellDraw& r, float x, float y, float z, int alpha) {
  alpha = std::clamp(alpha, 0, 255);
  EachFrame(x, y, z, alpha, false, [&](const Layer& l, const AnimKey& key, const Frame& f) {
    // kDrawBlend uses nothing from the frame, so zero opacity must not suppress it.
    if (f.opacity <= 0 && key.draw != anim::kDrawBlend) return;
    const int mode = ModeOfBlend(key.blend);
    const TARGB8888* image = Image(key.image);
    // The message surface replaces the key's image only while one is set, and lets the layer draw
    // even if that image is missing.
    if (l.special == Layer::kMessageSurface && MessageSurface) image = MessageSurface;
    switch (key.draw) {
      case anim::kDrawFill:
        r.QueueFill(f.opacity, f.add, mode, f.multiply, f.depth, f.dst);
        break;
      case anim::kDrawImage:
        // Only the destination's top left is passed on, so the size comes from the source;
        // kDrawStretch passes the whole rectangle.
        if (image) r.QueueDraw(image, f.opacity, mode, f.multiply, f.add, f.depth, f.src, f.dst.left, f.dst.top);
        break;
      case anim::kDrawStretch:
        if (image) r.QueueStretch(image, f.opacity, mode, f.multiply, f.add, f.depth, f.src, f.dst);
        break;
      case anim::kDrawBlend:
        r.QueueBlendAll();
        break;
      default:
        break;
    }
  });
}

}  // namespace kel

/*
 * Turns the renderer's composed screen into the picture the player sees, and runs the transitions
 * between that screen and a frozen picture. Within a frame RenderFrame comes first, composing into
 * screen_ and deriving work_ from it, and Present then sends whichever surface the state selects;
 * Advance moves the clock and ends transitions. The record r_ holds the state, clock and colours
 * that these steps share and that SaveState writes. Flags beside it remember how work_ was made
 * and what was last presented, so unchanged bands can be skipped. Code that changes a surface or
 * switches pictures must invalidate those flags.
 */
#include "graphics/kel_graphic.h"

#include <algorithm>
#include <vector>

#include "graphics/image_error.h"

namespace kel {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// LoadState tests the stored number with this before using it. 6 and 7 lie inside the range but
// name no state, hence a list instead of a comparison; a new state must be added here or saves
// holding it load as live.
bool KnownState(uint8_t s) {
  switch (s) {
    case TKelGraphic::kLive:
    case TKelGraphic::kFrozen:
    case TKelGraphic::kFadeIn:
    case TKelGraphic::kFadeOut:
    case TKelGraphic::kRuleIn:
    case TKelGraphic::kRuleOut:
    case TKelGraphic::kColour:
    case TKelGraphic::kAnimation:
      return true;
    default:
      return false;
  }
}

// The range is tested before the cast: 256 would otherwise wrap to 0 and become a tint.
uint8_t EffectKindOf(int kind) {
  return kind >= 0 && kind <= TKelGraphic::kEffectNone ? static_cast<uint8_t>(kind)
                                                       : uint8_t{TKelGraphic::kEffectNone};
}

// Per channel, alpha included: (start * (255 - c) + target * c) div 255.
uint32_t MixColour(uint32_t start, uint32_t target, int c) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t s = (start >> shift) & 0xFF, t = (target >> shift) & 0xFF;
    // With c at 51, a channel going from 0 to 128 gives 6528 / 255 = 25, rounded down. For c in
    // 0..255 the quotient stays within 255, so no channel spills into the next, and the two ends
    // give start and target exactly.
    out |= ((s * static_cast<uint32_t>(255 - c) + t * static_cast<uint32_t>(c)) / 255) << shift;
  }
  return out;
}

bool EndsWithB(std::string_view file) {
  return file.size() >= 2 && file[file.size() - 2] == '.' &&
         (file.back() == 'b' || file.back() == 'B');
}

}  // namespace

TKelGraphic::TKelGraphic(PictureHost& host) : host_(host), layer_(renderer_, host) {
  r_.transition_sound_channel = static_cast<uint8_t>(layer_.Record().sound_channel);
  r_.transition_dsound_channel = static_cast<uint8_t>(layer_.Record().direct_sound_channel);
  SetScreenSize(800, 600);
  present_all_ = true;
}

// An equal size returns early and keeps all pictures. A new size discards them, so the work
// picture is marked invalid and shown_ is reset, which makes the next Present send a whole
// picture.
void TKelGraphic::SetScreenSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  screen_.SetSize(width, height);
  frozen_.SetSize(width, height);
  work_.SetSize(width, height);
  renderer_.SetTarget(&screen_);
  work_valid_ = false;
  shown_ = Shown::kNothing;
  movie_shown_ = false;
  movie_frame_.Release();
}

// Maps the clock to 0..255: 500 of 2000 gives 127500 / 2000 = 63. The product is taken in 64 bits
// because elapsed * 255 leaves 32 bits above 8421504. A duration of zero or less gives 0 and
// avoids the division; the clamp covers clock values that come from a loaded record.
int TKelGraphic::Progress() const {
  if (r_.duration <= 0) return 0;
  const int64_t c = int64_t{r_.elapsed} * 255 / r_.duration;
  return static_cast<int>(std::clamp<int64_t>(c, 0, 255));
}

// The states whose picture is built in work_. RenderFrame, Wanted and OutputSurface must agree on
// this set, or a surface that was not written this frame would be shown.
bool TKelGraphic::WorkState() const {
  switch (r_.state) {
    case kFadeIn:
    case kFadeOut:
    case kRuleIn:
    case kRuleOut:
    case kColour:
      return true;
    default:
      return false;
  }
}

// ---- the frame ----

void TKelGraphic::ApplyEffect(const FloatRect& rect, int level, uint32_t colour) {
  switch (r_.state) {
    case kFadeIn:
    case kFadeOut:
      frozen_.CrossFade(&work_, &screen_, rect.left, rect.top, rect, level);
      break;
    case kRuleIn:
    case kRuleOut:
      frozen_.RuleFade(&work_, &screen_, rect.left, rect.top, rect, level);
      break;
    case kColour:
      switch (r_.effect_kind) {
        case kTint:
          screen_.Tint(&work_, colour, rect);
          break;
        case kAddColour:
          screen_.AddColour(&work_, colour, rect);
          break;
        case kMultiplyColour:
          screen_.MultiplyColour(&work_, colour, rect);
          break;
        case kInvert:
          screen_.Invert(&work_, colour, rect);
          break;
        default:
          // Even without an effect the screen is copied, because in this state the player is shown
          // work_.
          screen_.Draw(&work_, rect.left, rect.top, rect);
          break;
      }
      break;
    default:
      break;
  }
}

void TKelGraphic::RenderFrame(bool interlace) {
  if (movie_shown_) {
    // The movie is over: the compositor's own picture goes whole.
    movie_shown_ = false;
    movie_frame_.Release();
    present_all_ = true;
  }
  // Both this and the layer's draw only add to the queue, so they must come before ComposeFrame.
  if (r_.motion_blur == 1) renderer_.QueueBlendAll();
  if (r_.state == kAnimation) layer_.Draw(-1, 0, 0);
  renderer_.ComposeFrame(r_.background, interlace);
  work_partial_ = false;
  if (!WorkState()) {
    // The screen moves on while work_ is not updated, so the next transition frame has to rebuild
    // it whole.
    work_valid_ = false;
    return;
  }
  const int c = Progress();
  int level = 0;
  uint32_t colour = 0;
  switch (r_.state) {
    case kFadeIn:
    case kRuleIn:
      // A fade in runs from 255 down to 0 and then goes live; a fade out runs from 0 up to 255 and
      // then stays frozen. At progress 63 the levels are 192 and 63.
      level = 255 - c;
      break;
    case kFadeOut:
    case kRuleOut:
      level = c;
      break;
    default:
      colour = MixColour(r_.start_colour, r_.target_colour, c);
      break;
  }
  work_.SetInterlace(interlace, renderer_.InterlaceParity());
  // At the level of the last frame only the bands the renderer redrew can
  // differ (the frozen picture changes only when a transition starts, and
  // that makes the work picture invalid). Half-row frames always redo their
  // rows.
  if (!interlace && work_valid_ && level == work_level_ && colour == work_colour_) {
    work_partial_ = true;
    for (int b = 0; b < renderer_.BandCount(); ++b) {
      if (!renderer_.BandChanged(b)) continue;
      const float top = static_cast<float>(b * TARGB8888CellDraw::kBandHeight);
      const float bottom =
          std::min(top + TARGB8888CellDraw::kBandHeight, static_cast<float>(height_));
      ApplyEffect({0, top, static_cast<float>(width_), bottom}, level, colour);
    }
  } else {
    ApplyEffect(screen_.Bounds(), level, colour);
    // An interlaced frame renews only part of the rows, so the next full frame may not build on it
    // band by band.
    work_valid_ = !interlace;
  }
  work_level_ = level;
  work_colour_ = colour;
  // Back to whole rows, since work_ is also drawn and filled outside this method, as in
  // EndTransition.
  work_.SetInterlace(false, 0);
}

// The clock stops at duration and a negative step counts as 0. The 64-bit sum keeps a large step
// from overflowing before the limit is applied.
void TKelGraphic::Advance(int32_t step) {
  if (r_.elapsed < r_.duration)
    r_.elapsed = static_cast<int32_t>(
        std::min<int64_t>(int64_t{r_.elapsed} + std::max(step, 0), r_.duration));
  const uint8_t before = r_.state;
  const bool over = r_.elapsed >= r_.duration;
  switch (r_.state) {
    case kFadeIn:
    case kRuleIn:
      if (over) r_.state = kLive;
      break;
    case kFadeOut:
    case kRuleOut:
      if (over) r_.state = kFrozen;
      break;
    case kColour:
      // The comparison asks whether the target's alpha is zero. 0x00FFFFFF ends the effect when
      // time is up, while 0x80FF0000 stays on the picture until another transition or
      // EndTransition.
      if (over && r_.target_colour < 0x01000000u) r_.state = kLive;
      break;
    case kAnimation:
      layer_.Update(step);
      // The layer's animation decides the end here, not duration. The player sees screen_ both
      // before and after, so no change of surface has to be announced.
      if (layer_.Animation().IsFinished()) r_.state = kLive;
      return;
    default:
      return;
  }
  if (r_.state != before) {
    renderer_.MarkAll();
    present_all_ = true;
  }
}

// Unlike Wanted, this does not look at scene skipping: during a skip it still returns the surface
// that belongs to the state.
const TARGB8888& TKelGraphic::OutputSurface() const {
  if (movie_shown_) return movie_frame_;
  switch (r_.state) {
    case kLive:
    case kAnimation:
      return screen_;
    case kFrozen:
      return frozen_;
    default:
      return work_;
  }
}

// While a scene skip is active the plain screen is wanted whatever transition runs.
TKelGraphic::Shown TKelGraphic::Wanted() const {
  if (!Deferred()) {
    if (r_.state == kFrozen) return Shown::kFrozen;
    if (WorkState()) return Shown::kWork;
  }
  return Shown::kScreen;
}

void TKelGraphic::DrawMovie(const MoviePicture* movie) {
  DropFrame();
  if (!movie_shown_) {
    const Shown seen = Wanted();
    // Copied only on the first call of a movie; later calls draw onto the same copy.
    movie_frame_.Assign(seen == Shown::kFrozen ? &frozen_ : seen == Shown::kWork ? &work_ : &screen_);
    movie_overlay_.Forget();
    movie_shown_ = true;
    movie_whole_ = true;
  }
  // An empty row range, so that a call without a picture gives Present nothing to send.
  movie_top_ = movie_bottom_ = 0;
  if (movie) movie_overlay_.Draw(*movie, movie_frame_, &movie_top_, &movie_bottom_);
}

void TKelGraphic::Present(FramePresenter& presenter, bool force) {
  // The pending request is used up here, whichever surface is sent.
  force = force || present_all_;
  present_all_ = false;
  if (movie_shown_) {
    if (shown_ != Shown::kMovie || movie_whole_ || force) {
      presenter.PresentFrame(movie_frame_, {}, true);
    } else if (movie_bottom_ > movie_top_) {
      const FrameBand rows{movie_top_, movie_bottom_ - movie_top_};
      presenter.PresentFrame(movie_frame_, {&rows, 1}, false);
    }
    shown_ = Shown::kMovie;
    movie_whole_ = false;
    return;
  }
  const Shown want = Wanted();
  // Changed bands only make sense against the same picture, so a switch of surface goes whole.
  if (want != shown_) force = true;
  shown_ = want;
  switch (want) {
    case Shown::kFrozen:
      // The frozen picture does not change while it is shown.
      if (force) presenter.PresentFrame(frozen_, {}, true);
      return;
    case Shown::kWork: {
      if (force || !work_partial_) {
        presenter.PresentFrame(work_, {}, true);
        return;
      }
      std::vector<FrameBand> bands;
      for (int b = 0; b < renderer_.BandCount(); ++b) {
        if (!renderer_.BandChanged(b)) continue;
        const int top = b * TARGB8888CellDraw::kBandHeight;
        bands.push_back({top, std::min(TARGB8888CellDraw::kBandHeight, height_ - top)});
      }
      if (bands.empty()) return;
      // From about two thirds of the bands upward the whole picture is sent. With 10 bands the
      // limit is 20 / 3 = 6: five changed bands go singly, six go as one picture.
      if (static_cast<int>(bands.size()) < renderer_.BandCount() * 2 / 3)
        presenter.PresentFrame(work_, bands, false);
      else
        presenter.PresentFrame(work_, {}, true);
      return;
    }
    default:
      renderer_.PresentBands(presenter, force);
      return;
  }
}

// ---- transitions ----

void TKelGraphic::StartTransition() {
  layer_.Reset();
  r_.transition_file.clear();
  work_valid_ = false;
}

void TKelGraphic::Start(uint8_t state, int32_t duration) {
  r_.state = state;
  r_.elapsed = 0;
  r_.duration = duration;
}

void TKelGraphic::Freeze() {
  StartTransition();
  // A picture already frozen is kept, and nothing is copied during a scene skip; the layer has
  // been reset in either case.
  if (Deferred() || r_.state == kFrozen) return;
  screen_.Draw(&frozen_, 0, 0, screen_.Bounds());
  frozen_.SetAlpha(255, frozen_.Bounds());
  frozen_.UpdateTransparency();  // an opaque picture draws as a copy
  Start(kFrozen, 0);
  // ColourEffect starts from the previous target, so an effect after a freeze begins at opaque
  // black.
  r_.target_colour = kOpaqueBlack;
  r_.effect_kind = kTint;
  present_all_ = true;
}

// Fades from whatever frozen_ holds, so Freeze is called beforehand to keep the old picture. After
// EndTransition it is opaque black, and the fade comes out of black.
void TKelGraphic::CrossFadeIn(int32_t duration) {
  StartTransition();
  Start(kFadeIn, duration);
  present_all_ = true;
}

void TKelGraphic::CrossFadeOut(int32_t duration) {
  StartTransition();
  Start(kFadeOut, duration);
  present_all_ = true;
}

TKelGraphic::RuleLoad TKelGraphic::LoadRule(std::string_view file) {
  const std::string resolved = host_.ResolveFile(file);
  if (resolved.empty()) return RuleLoad::kMissing;
  std::optional<MemoryStream> stream = host_.OpenFile(resolved);
  if (!stream) return RuleLoad::kMissing;
  try {
    // The mask goes into frozen_ itself, so the picture to fade must be there already. Only
    // ImageError becomes kDamaged; other exceptions pass to the caller.
    frozen_.LoadRuleMask(&*stream);
  } catch (const ImageError&) {
    return RuleLoad::kDamaged;
  }
  return RuleLoad::kLoaded;
}

TKelGraphic::RuleLoad TKelGraphic::RuleFade(uint8_t state, int32_t duration,
                                            std::string_view file) {
  StartTransition();
  Start(state, duration);
  // Without its rule picture the fade runs on whatever alpha the frozen
  // picture has.
  const RuleLoad loaded = LoadRule(file);
  if (loaded == RuleLoad::kLoaded) {
    // Stored only after a successful load and cut to the record's capacity. LoadState opens the
    // rule again by this name.
    r_.transition_file = std::string(ShortStringText(file, 127));
    present_all_ = true;
  }
  return loaded;
}

TKelGraphic::RuleLoad TKelGraphic::RuleFadeIn(int32_t duration, std::string_view file) {
  return RuleFade(kRuleIn, duration, file);
}

TKelGraphic::RuleLoad TKelGraphic::RuleFadeOut(int32_t duration, std::string_view file) {
  return RuleFade(kRuleOut, duration, file);
}

void TKelGraphic::ColourEffect(int32_t duration, uint32_t colour, int kind) {
  StartTransition();
  // Must precede the new target, so that a second effect continues from the colour the first was
  // heading for.
  r_.start_colour = r_.target_colour;
  Start(kColour, duration);
  r_.target_colour = colour;
  r_.effect_kind = EffectKindOf(kind);
  present_all_ = true;
}

void TKelGraphic::AnimationTransition(int32_t duration, std::string_view file) {
  StartTransition();
  // Any other name leaves the state as it was, though the layer is already reset.
  if (!EndsWithB(file)) return;
  Start(kAnimation, duration);
  r_.transition_file = std::string(ShortStringText(file, 127));
  present_all_ = true;
  layer_.LoadImage(file, "", false);
  layer_.MoveTo(0, 0, kTransitionDepth, 0);
  // The animation's first image is replaced by the frozen picture, which the animation then moves.
  // This needs the image loaded first.
  if (layer_.Animation().ImageCount() > 0) layer_.Animation().SetImageSurface(0, frozen_);
  layer_.SetMotion(0, true);
  layer_.SetSoundChannel(r_.transition_sound_channel);
  layer_.SetDSoundChannel(r_.transition_dsound_channel);
  layer_.Show();
}

void TKelGraphic::EndTransition() {
  StartTransition();
  // What the player saw is copied into the screen before Start changes the state tested here. The
  // fades in are left out because they already lead to the screen.
  if (r_.state == kFrozen)
    frozen_.Draw(&screen_, 0, 0, frozen_.Bounds());
  else if (r_.state == kFadeOut || r_.state == kRuleOut || r_.state == kColour)
    work_.Draw(&screen_, 0, 0, work_.Bounds());
  renderer_.MarkAll();
  Start(kLive, 0);
  r_.target_colour = 0;
  r_.effect_kind = kTint;
  r_.motion_blur = 0;
  present_all_ = true;
  // Blackened only after the copies above have read both surfaces.
  frozen_.Fill(kOpaqueBlack, frozen_.Bounds());
  work_.Fill(kOpaqueBlack, work_.Bounds());
}

void TKelGraphic::Clear() {
  renderer_.ClearQueue();
  SetScreenSize(width_, height_);
  r_.background = kOpaqueBlack;
  layer_.Reset();
  EndTransition();
}

void TKelGraphic::SetTransitionSoundChannel(int channel) {
  r_.transition_sound_channel = static_cast<uint8_t>(channel);
}

void TKelGraphic::SetTransitionDSoundChannel(int channel) {
  r_.transition_dsound_channel = static_cast<uint8_t>(channel);
}

// ---- saved state ----

void TKelGraphic::SaveState(RecordWriter& out) {
  SyncKelGraphicRecord(out, static_cast<const KelGraphicRecord&>(r_));
  const ImageLayerRecord layer = layer_.SavedRecord();
  SyncImageLayerRecord(out, layer);
}

bool TKelGraphic::LoadState(RecordReader& in, std::string* warning) {
  // Runs before anything is read, so a failed load leaves a cleared compositor, not the earlier
  // state.
  Clear();
  KelGraphicRecord r;
  ImageLayerRecord layer;
  SyncKelGraphicRecord(in, r);
  SyncImageLayerRecord(in, layer);
  // Both records are read into locals and checked once; r_ and the layer are touched only after
  // this passes.
  if (!in.Ok()) return false;
  std::string said;
  if (!KnownState(r.state)) {
    said = "unknown transition state " + std::to_string(r.state) + " taken as live";
    r.state = kLive;
  }
  if (r.effect_kind > kEffectNone) {
    if (!said.empty()) said += "; ";
    said += "unknown colour effect " + std::to_string(r.effect_kind) + " taken as none";
    r.effect_kind = kEffectNone;
  }
  // Replaces the caller's text, with an empty string when nothing was corrected.
  if (warning) *warning = said;
  r.background |= kOpaqueBlack;
  r_ = r;
  layer_.RestoreRecord(layer);
  // The mask is not saved, so it is read again from its file. A failure is not reported, and the
  // fade runs on the alpha frozen_ has.
  if (r_.state == kRuleIn || r_.state == kRuleOut) LoadRule(r_.transition_file);
  if (r_.state == kAnimation && layer_.Animation().ImageCount() > 0)
    layer_.Animation().SetImageSurface(0, frozen_);
  present_all_ = true;
  work_valid_ = false;
  return true;
}

}  // namespace kel

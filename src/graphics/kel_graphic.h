// TKelGraphic: the picture the player sees. Each frame the objects queue
// their draw commands on the band renderer; RenderFrame composes them over the
// background colour into the screen surface and then applies the screen-wide
// transition or colour effect that runs, writing the work surface; Present
// hands the surface the player should see to the display. Transitions go
// between a frozen picture and the live screen: cross-fades, rule (mask)
// fades, a colour effect (tint, brighten, darken, invert) and an animation
// that carries the frozen picture away.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/argb8888.h"
#include "graphics/cell_draw.h"
#include "graphics/frame_presenter.h"
#include "graphics/image_lib.h"
#include "graphics/movie_picture.h"
#include "graphics/picture_host.h"
#include "storage/record_io.h"

namespace kel {

// The stored fields of the compositor, in saved order (156 bytes).
struct KelGraphicRecord {
  static constexpr size_t kBytes = 156;

  uint32_t background = 0xFF000000u;
  uint8_t motion_blur = 0;
  std::string transition_file;  // capacity 127
  uint8_t state = 0;
  int32_t elapsed = 0;
  int32_t duration = 0;
  uint32_t target_colour = 0;
  uint32_t start_colour = 0;
  uint8_t effect_kind = 0;
  uint8_t transition_dsound_channel = 0;
  uint8_t transition_sound_channel = 0;
};

template <class Io, RecordOf<KelGraphicRecord> R>
void SyncKelGraphicRecord(Io& io, R& r) {
  io.Field(r.background);
  io.Field(r.motion_blur);
  io.ShortString(r.transition_file, 127);
  io.Field(r.state);
  uint8_t reserved[2] = {0, 0};  // alignment bytes of the stored layout
  io.Bytes(reserved, sizeof reserved);
  io.Field(r.elapsed);
  io.Field(r.duration);
  io.Field(r.target_colour);
  io.Field(r.start_colour);
  io.Field(r.effect_kind);
  io.Field(r.transition_dsound_channel);
  io.Field(r.transition_sound_channel);
  uint8_t last = 0;
  io.Bytes(&last, 1);
}

class TKelGraphic {
 public:
  enum State : uint8_t {
    kLive = 0,
    kFrozen = 1,
    kFadeIn = 2,
    kFadeOut = 3,
    kRuleIn = 4,
    kRuleOut = 5,
    kColour = 8,
    kAnimation = 9,
  };
  // Colour effect kinds; kEffectNone shows the screen unchanged (what any
  // other number a script or a damaged save gives comes to).
  enum EffectKind : uint8_t {
    kTint = 0,
    kAddColour = 1,
    kMultiplyColour = 2,
    kInvert = 3,
    kEffectNone = 4,
  };
  // The transition layer sits above every object.
  static constexpr int32_t kTransitionDepth = 100000;

  // What became of a rule fade's rule picture.
  enum class RuleLoad { kLoaded, kMissing, kDamaged };

  // The host serves the transition layer and opens rule files; the screen is
  // 800 x 600 until SetScreenSize.
  explicit TKelGraphic(PictureHost& host);
  TKelGraphic(const TKelGraphic&) = delete;
  TKelGraphic& operator=(const TKelGraphic&) = delete;

  // Nothing when unchanged; else new all-zero screen, frozen and work
  // surfaces of that size and the renderer bound to the new screen.
  void SetScreenSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Composes the queued commands and applies the running transition; once
  // per frame after the objects have queued theirs.
  void RenderFrame(bool interlace);
  // The transition clock; once per tick.
  void Advance(int32_t elapsed);
  // Hands what the player sees to the presenter: the renderer's changed bands
  // of the screen, or the frozen or work picture (only the bands that changed
  // while a transition's level stands still; nothing when nothing changed).
  // force: the whole picture.
  void Present(FramePresenter& presenter, bool force);
  // The surface the player currently sees (screens and thumbnails read it).
  const TARGB8888& OutputSurface() const;

  void Freeze();
  void CrossFadeIn(int32_t duration);
  void CrossFadeOut(int32_t duration);
  RuleLoad RuleFadeIn(int32_t duration, std::string_view file);
  RuleLoad RuleFadeOut(int32_t duration, std::string_view file);
  void ColourEffect(int32_t duration, uint32_t colour, int kind);
  void AnimationTransition(int32_t duration, std::string_view file);
  void EndTransition();
  // Empties the queue, background opaque black, no transition.
  void Clear();
  void SetBackground(uint32_t rgb) { r_.background = rgb | 0xFF000000u; }
  void SetMotionBlur(int flag) { r_.motion_blur = flag == 1 ? 1 : 0; }
  void SetTransitionSoundChannel(int channel);
  void SetTransitionDSoundChannel(int channel);
  // The commands queued meanwhile never reach the screen (a movie plays).
  void DropFrame() { renderer_.ClearQueue(); }
  // In place of RenderFrame while a movie plays: the frame is dropped, and
  // the movie's new picture (when it has one) goes over a copy of the
  // picture the player saw last; Present shows that copy, only the rows that
  // changed, until the next RenderFrame brings the compositor's own picture
  // back whole. Nothing of the compositor's state is touched. movie may be
  // null (nothing is shown over the picture).
  void DrawMovie(const MoviePicture* movie);
  bool ShowingMovie() const { return movie_shown_; }

  // The saved record and the transition layer's after it. A loaded state or
  // effect kind the compositor does not know becomes live or none, and
  // *warning says so; false when the record cannot be read.
  void SaveState(RecordWriter& out);
  bool LoadState(RecordReader& in, std::string* warning = nullptr);

  TARGB8888CellDraw& Renderer() { return renderer_; }
  TARGB8888& Screen() { return screen_; }
  const TARGB8888& Frozen() const { return frozen_; }
  const TARGB8888& Work() const { return work_; }
  TImageLib& TransitionLayer() { return layer_; }
  PictureHost& Host() const { return host_; }
  uint8_t CurrentState() const { return r_.state; }
  uint8_t CurrentEffectKind() const { return r_.effect_kind; }
  uint32_t Background() const { return r_.background; }
  int32_t ElapsedMs() const { return r_.elapsed; }
  int32_t DurationMs() const { return r_.duration; }
  const KelGraphicRecord& Record() const { return r_; }

 private:
  // What a present last sent, so that a change of picture goes whole.
  enum class Shown { kNothing, kScreen, kFrozen, kWork, kMovie };

  bool Deferred() const { return host_.SceneSkipActive(); }
  // Which of the compositor's pictures the player should see now.
  Shown Wanted() const;
  int Progress() const;
  void StartTransition();
  void Start(uint8_t state, int32_t duration);
  RuleLoad RuleFade(uint8_t state, int32_t duration, std::string_view file);
  RuleLoad LoadRule(std::string_view file);
  void ApplyEffect(const FloatRect& rect, int level, uint32_t colour);
  bool WorkState() const;

  PictureHost& host_;
  TARGB8888CellDraw renderer_;
  TARGB8888 screen_, frozen_, work_;
  TImageLib layer_;
  KelGraphicRecord r_;
  int width_ = 0, height_ = 0;
  bool present_all_ = true;
  // The work picture of the last frame: the level (or colour) it was made
  // with, so that a frame at the same level redraws only the changed bands.
  bool work_valid_ = false;
  bool work_partial_ = false;  // this frame's work changed in bands only
  int work_level_ = -1;
  uint32_t work_colour_ = 0;
  Shown shown_ = Shown::kNothing;
  // While a movie plays: the last picture with the movie over it, and the
  // rows its last picture changed.
  TARGB8888 movie_frame_;
  MovieOverlay movie_overlay_;
  bool movie_shown_ = false;
  bool movie_whole_ = false;
  int movie_top_ = 0, movie_bottom_ = 0;
};

}  // namespace kel

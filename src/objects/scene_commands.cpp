// eff, cam, csr and scsr: the screen effects of the compositor, the camera,
// and the interpreter's two cursor layers. Each object is a handle to its
// service; without one (an engine without graphics) the commands do nothing.
#include <string>

#include "graphics/camera.h"
#include "graphics/image_lib.h"
#include "graphics/kel_graphic.h"
#include "objects/command_sets.h"
#include "objects/layer_commands.h"
#include "objects/objects_messages.h"
#include "platform/false_warnings.h"
#include "text/cp932.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

template <class T, class S, void (*F)(TKelScript&, const TWordBuf&, S&)>
void On(TKelScript& s, const TWordBuf& w, Obj& o) {
  if (S* service = static_cast<T&>(o).Service) F(s, w, *service);
}

// ---- eff ----

template <void (*F)(TKelScript&, const TWordBuf&, TKelGraphic&)>
constexpr ObjectCommandHandler OnGraphic = On<TKelObjectDataEffect, TKelGraphic, F>;

void Freeze(TKelScript& s, const TWordBuf&, TKelGraphic& g) {
  // The frozen picture is the frame as it would be shown now.
  if (g.CurrentState() != TKelGraphic::kFrozen) s.DrawFrame(false, true);
  g.Freeze();
}

void EndTransition(TKelScript&, const TWordBuf&, TKelGraphic& g) { g.EndTransition(); }

void Background(TKelScript& s, const TWordBuf& w, TKelGraphic& g) {
  g.SetBackground(static_cast<uint32_t>(ArgInt(s, w, 1)));
}

void MotionBlur(TKelScript& s, const TWordBuf& w, TKelGraphic& g) {
  g.SetMotionBlur(ArgInt(s, w, 1) == 1 ? 1 : 0);
}

void TransitionSoundChannel(TKelScript& s, const TWordBuf& w, TKelGraphic& g) {
  ChannelArg(s, w, g.Host().StreamChannelCount(), objects_text::StreamChannelOutOfRange(),
             [&](int32_t c) { g.SetTransitionSoundChannel(c); });
}

void TransitionDSoundChannel(TKelScript& s, const TWordBuf& w, TKelGraphic& g) {
  ChannelArg(s, w, g.Host().EffectChannelCount(), objects_text::EffectChannelOutOfRange(),
             [&](int32_t c) { g.SetTransitionDSoundChannel(c); });
}

// A rule picture that is there but does not decode is the author's to know
// of; a missing one only leaves the fade without its rule.
void RuleLoaded(TKelScript& s, TKelGraphic::RuleLoad loaded, std::string_view command,
                const std::string& file) {
  if (loaded == TKelGraphic::RuleLoad::kDamaged) {
    KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
    s.ReportError("\\" + std::string(command) + objects_text::RuleLoadFailed() + file);
    KEL_GCC12_FALSE_WARNING_END
  }
}

// Kinds: 0 cross-fade, 1 rule fade (argument 3 the rule file), 2 colour
// (argument 3 the ARGB colour, 4 the effect), 3 animation (fade in only,
// argument 3 the animation file). Every kind holds the clock for a tick.
template <bool In>
void Fade(TKelScript& s, const TWordBuf& w, TKelGraphic& g) {
  const int32_t kind = ArgInt(s, w, 1), time = ArgInt(s, w, 2);
  switch (kind) {
    case 0:
      In ? g.CrossFadeIn(time) : g.CrossFadeOut(time);
      break;
    case 1: {
      const std::string file = ArgText(s, w, 3);
      RuleLoaded(s, In ? g.RuleFadeIn(time, file) : g.RuleFadeOut(time, file),
                 In ? "fdi" : "fdo", file);
      break;
    }
    case 2: {
      const uint32_t colour = static_cast<uint32_t>(ArgInt(s, w, 3));
      const uint32_t clear = colour & 0x00FFFFFFu;
      const int32_t effect = ArgInt(s, w, 4);
      if (In) {  // from the colour to clear
        g.ColourEffect(0, colour, effect);
        g.ColourEffect(time, clear, effect);
      } else {  // from clear to the colour, which stays
        g.ColourEffect(time, clear, effect);
        g.ColourEffect(time, colour, effect);
      }
      break;
    }
    case 3:
      if (In) g.AnimationTransition(time, ArgText(s, w, 3));
      break;
    default:
      break;
  }
  s.FreezeNextTick();
}

constexpr ObjectCommand kEffectTable[] = {
    {"c", OnGraphic<Freeze>},
    {"i", OnGraphic<EndTransition>},
    {"bg", OnGraphic<Background>},
    {"mb", OnGraphic<MotionBlur>},
    {"sc", OnGraphic<TransitionSoundChannel>},
    {"dc", OnGraphic<TransitionDSoundChannel>},
    {"fdi", OnGraphic<Fade<true>>},
    {"fdo", OnGraphic<Fade<false>>},
};

// ---- cam ----

template <void (*F)(TKelScript&, const TWordBuf&, TCamera&)>
constexpr ObjectCommandHandler OnCamera = On<TKelObjectDataCamera, TCamera, F>;

void ResetCamera(TKelScript&, const TWordBuf&, TCamera& c) { c.ResetCamera(); }

void MoveCamera(TKelScript& s, const TWordBuf& w, TCamera& c) {
  c.MoveCamera(ArgInt(s, w, 1), ArgInt(s, w, 2), ArgInt(s, w, 3));
}

void CameraCurve(TKelScript& s, const TWordBuf& w, TCamera& c) { c.SetCurve(ArgInt(s, w, 1)); }

constexpr ObjectCommand kCameraTable[] = {
    {"i", OnCamera<ResetCamera>},
    {"p", OnCamera<MoveCamera>},
    {"mm", OnCamera<CameraCurve>},
};

// ---- csr and scsr ----

// The cursors' channel limits are fixed numbers, whatever the channel counts
// (and the effect channel's message names "\sd").
void CursorSoundChannel(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  ChannelArg(s, w, 7, objects_text::StreamChannelOutOfRange(),
             [&](int32_t c) { l.SetSoundChannel(c); });
}

void CursorDSoundChannel(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  ChannelArg(s, w, 6, objects_text::CursorEffectChannelOutOfRange(),
             [&](int32_t c) { l.SetDSoundChannel(c); });
}

// A text selects the motion by name, anything else by number; neither
// restarts the motion that is already shown.
void CursorMotion(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  const TReturnValue v = Arg(s, w, 1);
  if (v.ValueKind == kValueString)
    l.SetMotionByName(v.TextValue, false);
  else
    l.SetMotion(v.IntValue, false);
}

#define KEL_CURSOR_COMMANDS(T)                                                              \
  {"i", On<T, TImageLib, layer_commands::Reset>},                                           \
      {"e", On<T, TImageLib, layer_commands::Enable>},                                      \
      {"d", On<T, TImageLib, layer_commands::Disable>},                                     \
      {"l", On<T, TImageLib, layer_commands::Load>},                                        \
      {"p", On<T, TImageLib, layer_commands::Move>},                                        \
      {"mm", On<T, TImageLib, layer_commands::Easing>},                                     \
      {"sc", On<T, TImageLib, CursorSoundChannel>}, {"dc", On<T, TImageLib, CursorDSoundChannel>}, \
      {"in", On<T, TImageLib, layer_commands::InputMask>},                                  \
      {"out", On<T, TImageLib, layer_commands::DrawMask>}

constexpr ObjectCommand kCursorTable[] = {KEL_CURSOR_COMMANDS(TKelObjectDataCursor)};
constexpr ObjectCommand kSysCursorTable[] = {KEL_CURSOR_COMMANDS(TKelObjectDataSysCursor),
                                             {"m", On<TKelObjectDataSysCursor, TImageLib,
                                                      CursorMotion>}};

#undef KEL_CURSOR_COMMANDS

}  // namespace

const ObjectCommandSet kEffectCommandSet{kEffectTable};
const ObjectCommandSet kCameraCommandSet{kCameraTable};
const ObjectCommandSet kCursorCommandSet{kCursorTable};
const ObjectCommandSet kSysCursorCommandSet{kSysCursorTable};

}  // namespace kel

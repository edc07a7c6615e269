// img and simg: thin calls of the image layer's operations, and queries
// whose answers go to ResultInt and ResultStr. The two sets share every
// command but "m" and "ev" (img only) and "ui" and "us" (simg only).
#include <array>
#include <string>

#include "graphics/image_lib.h"
#include "objects/command_sets.h"
#include "objects/layer_commands.h"
#include "objects/objects_messages.h"
#include "script/error_log.h"
#include "text/cp932.h"

namespace kel {

namespace layer_commands {

void Reset(TKelScript&, const TWordBuf&, TImageLib& l) { l.Reset(); }

void Load(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  const std::string file = ArgText(s, w, 1), second = ArgText(s, w, 2);
  if (!l.LoadImage(file, second, true))
    s.ReportError(objects_text::ImageLoadFailed() + file + ":" + second);
  s.FreezeNextTick();  // decoding time must not shorten waits or jump animations
}

void Enable(TKelScript&, const TWordBuf&, TImageLib& l) { l.Enable(); }

void Disable(TKelScript&, const TWordBuf&, TImageLib& l) { l.Disable(); }

void Move(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  l.MoveTo(ArgInt(s, w, 1), ArgInt(s, w, 2), ArgInt(s, w, 3), ArgInt(s, w, 4));
}

void Easing(TKelScript& s, const TWordBuf& w, TImageLib& l) { l.SetEasing(ArgInt(s, w, 1)); }

// HasArg keeps a missing argument apart from a written 0: missing passes -1, which has every bit
// set, where ArgInt alone would give 0 and so an empty mask.
void InputMask(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  l.SetInputMask(HasArg(w, 1) ? ArgInt(s, w, 1) : -1);
}

void DrawMask(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  l.SetDrawMask(HasArg(w, 1) ? ArgInt(s, w, 1) : -1);
}

}  // namespace layer_commands

namespace {

using namespace layer_commands;

using Obj = TKelObjectDataCustom;

// Every object of these kinds holds a layer object; the layer is an image
// layer unless the game runs without graphics.
TImageLib* ImageOf(Obj& o) {
  // Null has two sources here, an object without a layer and a layer that is not an image layer,
  // and callers treat both alike.
  ObjectLayer* layer = static_cast<TKelLayerObject&>(o).Layer.get();
  return layer ? layer->Image() : nullptr;
}

// Turns a function on an image layer into one with the signature the command tables hold. The null
// check sits here once, so the wrapped functions can take a reference; without an image layer the
// command does nothing and sets no result.
template <void (*F)(TKelScript&, const TWordBuf&, TImageLib&)>
void OnImage(TKelScript& s, const TWordBuf& w, Obj& o) {
  if (TImageLib* image = ImageOf(o)) F(s, w, *image);
}

// Arguments 1-4 as a rectangle; exactly two (three words) are right and
// bottom with left = top = 0, and an absent argument counts 0.
std::array<int32_t, 4> RectArgs(TKelScript& s, const TWordBuf& w) {
  // Count includes the command word, so "ss 40 20" has Count 3 and gives {0, 0, 40, 20}. A single
  // argument does not take this path: "ss 40" gives {40, 0, 0, 0}. The braces also make the
  // arguments evaluate from left to right.
  if (w.Count == 3) return {0, 0, ArgInt(s, w, 1), ArgInt(s, w, 2)};
  return {ArgInt(s, w, 1), ArgInt(s, w, 2), ArgInt(s, w, 3), ArgInt(s, w, 4)};
}

// Unlike "ss" and "ds", this does not go through RectArgs, so two arguments are not taken as right
// and bottom. The fifth is read as a signed number and cast, which keeps its bits: -1 becomes
// 0xFFFFFFFF.
void Rect(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  l.MakeRect(ArgInt(s, w, 1), ArgInt(s, w, 2), ArgInt(s, w, 3), ArgInt(s, w, 4),
             static_cast<uint32_t>(ArgInt(s, w, 5)));
}

void Fade(TKelScript& s, const TWordBuf& w, TImageLib& l) { l.FadeTo(ArgInt(s, w, 1), ArgInt(s, w, 2)); }
void Align(TKelScript& s, const TWordBuf& w, TImageLib& l) { l.SetAlign(ArgInt(s, w, 1), ArgInt(s, w, 2)); }

// The argument is evaluated once and its type picks the lookup: the integer 3 selects by number,
// the string "3" by name. A value of another kind leaves the motion as it is.
void Motion(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  const TReturnValue v = Arg(s, w, 1);
  if (v.ValueKind == kValueInteger)
    l.SetMotion(v.IntValue, true);
  else if (v.ValueKind == kValueString)
    l.SetMotionByName(v.TextValue, true);
}

void Event(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  l.SetMotionEvent(ArgText(s, w, 1), ArgText(s, w, 2));
}

void ValueNumber(TKelScript& s, const TWordBuf& w, TImageLib& l) { l.SetValueNumber(ArgInt(s, w, 1)); }
void ValueText(TKelScript& s, const TWordBuf& w, TImageLib& l) { l.SetValue(ArgText(s, w, 1)); }

// The bound is asked of the host on each call, not fixed here. The setter goes along as a
// callback, so ChannelArg decides whether it runs.
void SoundChannel(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  ChannelArg(s, w, l.Host().StreamChannelCount(), objects_text::StreamChannelOutOfRange(),
             [&](int32_t c) { l.SetSoundChannel(c); });
}

// Counts effect channels, a separate range from the stream channels of "sc", so a number valid for
// one command may be out of range for the other.
void DirectSoundChannel(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  ChannelArg(s, w, l.Host().EffectChannelCount(), objects_text::EffectChannelOutOfRange(),
             [&](int32_t c) { l.SetDSoundChannel(c); });
}

// Goes through RectArgs, so a width and height alone describe a rectangle from the origin.
void HitRect(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  const auto r = RectArgs(s, w);
  l.SetHitRect(r[0], r[1], r[2], r[3]);
}

void Region(TKelScript& s, const TWordBuf& w, TImageLib& l) {
  const auto r = RectArgs(s, w);
  l.SetRegion(r[0], r[1], r[2], r[3]);
}

void GetEnabled(TKelScript& s, const TWordBuf&, TImageLib& l) {
  s.SetResultInt(l.Active() ? 1 : 0);
  s.SetResultStr(l.Active() ? "Enable" : "Disable");
}

// ResultInt tells whether the layer has a file name, not whether the last load succeeded.
void GetFile(TKelScript& s, const TWordBuf&, TImageLib& l) {
  s.SetResultInt(l.FileName().empty() ? 0 : 1);
  s.SetResultStr(l.FileName());
}

// The name is looked up from the same current motion number, so both results describe one motion.
void GetMotion(TKelScript& s, const TWordBuf&, TImageLib& l) {
  s.SetResultInt(l.CurrentMotion());
  s.SetResultStr(l.MotionName(l.CurrentMotion()));
}

// The argument is passed on to choose the edge; left out, it counts as 0. The position queries set
// ResultInt only.
void GetX(TKelScript& s, const TWordBuf& w, TImageLib& l) { s.SetResultInt(l.EdgeX(ArgInt(s, w, 1))); }
void GetY(TKelScript& s, const TWordBuf& w, TImageLib& l) { s.SetResultInt(l.EdgeY(ArgInt(s, w, 1))); }
// Reads TargetZ, while the layer's drawing depth comes from Z, so the two need not agree.
void GetZ(TKelScript& s, const TWordBuf&, TImageLib& l) { s.SetResultInt(l.TargetZ()); }

// A macro because one array cannot be spliced into another's initializer. The list ends without a
// comma, so each table adds its own before its extra rows. A row added here reaches both img and
// simg.
#define KEL_SHARED_IMAGE_COMMANDS                                                          \
  {"i", OnImage<Reset>}, {"l", OnImage<Load>}, {"fr", OnImage<Rect>},                      \
      {"e", OnImage<Enable>}, {"d", OnImage<Disable>}, {"p", OnImage<Move>},               \
      {"a", OnImage<Fade>}, {"mm", OnImage<Easing>}, {"alg", OnImage<Align>},              \
      {"sc", OnImage<SoundChannel>}, {"dc", OnImage<DirectSoundChannel>},                  \
      {"ss", OnImage<HitRect>}, {"ds", OnImage<Region>}, {"in", OnImage<InputMask>},       \
      {"out", OnImage<DrawMask>}, {"ge", OnImage<GetEnabled>}, {"gf", OnImage<GetFile>},   \
      {"gm", OnImage<GetMotion>}, {"gx", OnImage<GetX>}, {"gy", OnImage<GetY>},            \
      {"gz", OnImage<GetZ>}

// A command for one kind alone belongs in that kind's table, after the shared rows.
constexpr ObjectCommand kImageTable[] = {KEL_SHARED_IMAGE_COMMANDS,
                                         {"m", OnImage<Motion>},
                                         {"ev", OnImage<Event>}};
constexpr ObjectCommand kSysImageTable[] = {KEL_SHARED_IMAGE_COMMANDS,
                                            {"ui", OnImage<ValueNumber>},
                                            {"us", OnImage<ValueText>}};

#undef KEL_SHARED_IMAGE_COMMANDS

}  // namespace

const ObjectCommandSet kImageCommandSet{kImageTable};
const ObjectCommandSet kSysImageCommandSet{kSysImageTable};

}  // namespace kel

// The waits: \wait (a time), \clk (a click, or a time), \btn (a button
// choice), \msg (the message windows' pages), \time (the stopwatch), \sndt (a
// sound position), \wav (a sound to end) and \draw (a frame drawn). How each
// ends is the interpreter's line loop and its clicks (interpreter_step.cpp,
// input_actions.cpp).
#include <algorithm>

#include "script/command_code.h"
#include "script/command_groups.h"
#include "script/interpreter.h"
#include "script/text_utils.h"

namespace kel {

namespace {

int32_t IntArg(TKelScript& s, const TWordBuf& w, int i) { return s.Evaluate(w.Word(i)).IntValue; }

// The jump label of a clicked \time or \sndt: empty without the argument.
std::string JumpLabel(TKelScript& s, const TWordBuf& w, int i) {
  return w.Count > i ? LabelArgument(s, w.Word(i)) : std::string();
}

// \wait,ms: that many milliseconds (none for 0 or less). A click during it
// reports the time left in ResultClkInt; the wait goes on.
void Wait(TKelScript& s, const TWordBuf& w) {
  s.SetResultClkInt(0);
  const int32_t ms = IntArg(s, w, 1);
  s.WaitTime = ms;
  if (ms > 0) s.WaitState = kWaitTime;
}

// \clk[,ms[,extra[,label]]]: a missing or 0 time waits for a click alone
// (and in auto mode for "AutoPlayClickTime" more); a click hands the time
// the animations were meant to have, extra or the wait's, on to them.
void Click(TKelScript& s, const TWordBuf& w) {
  s.SetResultClkInt(0);
  const int32_t ms = w.Count > 1 ? IntArg(s, w, 1) : 0;
  s.WaitState = kWaitClick;
  s.WaitTime = ms != 0 ? ms : -1;
  if (ms == 0) {
    const int64_t grown =
        int64_t{s.AutoTimer} + s.Context().storage.settings.active.AutoPlayClickTime;
    s.AutoTimer = static_cast<int32_t>(std::clamp<int64_t>(grown, 0, INT32_MAX));
  }
  s.WaitExtra = w.Count > 2 ? IntArg(s, w, 2) : s.WaitTime;
  s.WaitJumpLabel = JumpLabel(s, w, 3);
}

// \btn[,ms]: until a button is clicked, or ms pass (0 or none: endless).
void Button(TKelScript& s, const TWordBuf& w) {
  const int32_t ms = w.Count > 1 ? IntArg(s, w, 1) : 0;
  s.WaitState = kWaitButton;
  s.WaitTime = ms != 0 ? ms : -1;
}

// \msg: until every message window has typed its text; a full page waits
// for a click.
void Message(TKelScript& s, const TWordBuf&) { s.WaitState = kWaitMessage; }

// \time starts the stopwatch (and a frame is drawn); \time,bound,x[,label]
// waits until it reaches bound, when the second argument is not empty.
void Time(TKelScript& s, const TWordBuf& w) {
  if (w.Count <= 1) {
    s.Elapsed = 0;
    if (!s.InFastRunMode()) s.DrawHold = 2;
    return;
  }
  s.SetResultClkInt(0);
  if (!TrimBlanks(w.Word(2)).empty()) {
    s.TimeTarget = IntArg(s, w, 1);
    s.WaitState = kWaitStopwatch;
  }
  s.WaitJumpLabel = JumpLabel(s, w, 3);
}

// \sndt,channel,ms[,label]: until stream channel's sound reaches ms (or
// stops). The channel is held to the stream channels.
void SoundTime(TKelScript& s, const TWordBuf& w) {
  s.SetResultClkInt(0);
  const int highest = std::max(s.Sound().StreamChannelCount() - 1, 0);
  s.SoundChannel = static_cast<uint8_t>(std::clamp(IntArg(s, w, 1), 0, highest));
  s.SoundPosTarget = IntArg(s, w, 2);
  s.WaitJumpLabel = JumpLabel(s, w, 3);
  s.WaitState = kWaitSoundPos;
}

// \wav,channel: until stream channel's sound has ended. A channel outside
// the stream channels plays nothing, so the wait ends at once.
void Wave(TKelScript& s, const TWordBuf& w) {
  const int32_t channel = IntArg(s, w, 1);
  s.WaitState = kWaitSoundEnd;
  s.WaitChannel = channel >= 0 && channel < s.Sound().StreamChannelCount()
                      ? static_cast<uint8_t>(channel)
                      : TKelScript::kNoChannel;
}

// \draw: the rest of this tick and the whole next one run no command, so at
// least one frame is drawn (not in the fast modes).
void Draw(TKelScript& s, const TWordBuf&) {
  if (!s.InFastRunMode()) s.DrawHold = 2;
}

constexpr CommandEntry kWaits[] = {
    {"wait"_cmd, Wait},      {"clk"_cmd, Click}, {"btn"_cmd, Button}, {"msg"_cmd, Message},
    {"time"_cmd, Time},      {"sndt"_cmd, SoundTime}, {"wav"_cmd, Wave},
    {"draw"_cmd, Draw},
};

}  // namespace

bool WaitCommand(TKelScript& script, int32_t code, const TWordBuf& words) {
  return RunFromTable(kWaits, code, script, words);
}

}  // namespace kel

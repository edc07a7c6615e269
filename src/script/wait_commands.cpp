// The waits so far: \wait (a time), \clk (a click, or a time) and \msg (the
// message windows' pages). The other waits come with the run modes.
#include "script/command_code.h"
#include "script/command_groups.h"
#include "script/interpreter.h"

namespace kel {

namespace {

// \wait,ms: that many milliseconds (none for 0 or less). A click during it
// reports the time left once the input actions reach timed waits.
void Wait(TKelScript& s, const TWordBuf& w) {
  s.SetResultClkInt(0);
  const int32_t ms = s.Evaluate(w.Word(1)).IntValue;
  s.WaitTime = ms;
  if (ms > 0) s.WaitState = kWaitTime;
}

// \clk[,ms[,extra[,label]]]: a missing or 0 time waits for a click alone.
void Click(TKelScript& s, const TWordBuf& w) {
  s.SetResultClkInt(0);
  const int32_t ms = w.Count > 1 ? s.Evaluate(w.Word(1)).IntValue : 0;
  s.WaitState = kWaitClick;
  s.WaitTime = ms != 0 ? ms : -1;
  s.WaitExtra = w.Count > 2 ? s.Evaluate(w.Word(2)).IntValue : s.WaitTime;
  s.WaitJumpLabel = w.Count > 3 ? LabelArgument(s, w.Word(3)) : std::string();
}

// \msg: until every message window has typed its text; a full page waits
// for a click.
void Message(TKelScript& s, const TWordBuf&) { s.WaitState = kWaitMessage; }

constexpr CommandEntry kWaits[] = {{"wait"_cmd, Wait}, {"clk"_cmd, Click}, {"msg"_cmd, Message}};

}  // namespace

bool WaitCommand(TKelScript& script, int32_t code, const TWordBuf& words) {
  return RunFromTable(kWaits, code, script, words);
}

}  // namespace kel

// The interpreter's wait for a movie: how a click ends it. (The wait itself
// ends in the line loop once the player stops playing.)
#include "script/interpreter.h"

namespace kel {

void TKelScript::MovieWaitClick(int32_t x, int32_t y) {
  if (WaitState != kWaitMovie) return;
  if (SceneSkipActive) {
    movie_->Stop();
    WaitState = kWaitNone;
    return;
  }
  if (RunMode != 0) StopModes();
  if (movie_->SwitchedOff() || movie_->ClickSkips(x, y)) {
    movie_->Stop();
    WaitState = kWaitNone;
  }
}

}  // namespace kel

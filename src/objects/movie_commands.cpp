// The movie object (show): the movie player. Every command it knows yields
// afterwards, so the picture it changes is drawn before the script goes on.
#include "objects/command_sets.h"
#include "objects/objects_messages.h"
#include "script/error_log.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

void Close(TKelScript& s, const TWordBuf&, Obj&) {
  s.MoviePlayer().Reset();
  YieldLines(s);
}

void Load(TKelScript& s, const TWordBuf& w, Obj&) {
  const std::string name = ArgText(s, w, 1);
  if (!s.MoviePlayer().Locate(name)) s.ReportError(objects_text::MovieLoadFailed() + name);
  YieldLines(s);
}

void Play(TKelScript& s, const TWordBuf&, Obj&) {
  s.MoviePlayer().Play();
  s.WaitState = kWaitMovie;
  YieldLines(s);
}

void Stop(TKelScript& s, const TWordBuf&, Obj&) {
  s.MoviePlayer().Stop();
  YieldLines(s);
}

// left, top, right, bottom: the rectangle's width and height are differences
// in the script's 32-bit arithmetic (wrapping).
void SetRect(TKelScript& s, const TWordBuf& w, Obj&) {
  const int32_t left = ArgInt(s, w, 1), top = ArgInt(s, w, 2);
  const int32_t right = ArgInt(s, w, 3), bottom = ArgInt(s, w, 4);
  auto minus = [](int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
  };
  s.MoviePlayer().SetRect(left, top, minus(right, left), minus(bottom, top));
  YieldLines(s);
}

constexpr ObjectCommand kMovieCommands[] = {
    {"i", Close}, {"l", Load}, {"p", Play}, {"s", Stop}, {"ss", SetRect},
};

}  // namespace

const ObjectCommandSet kDirectShowCommandSet{kMovieCommands};

}  // namespace kel

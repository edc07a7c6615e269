/*
 * Turns SDL events into InputEvents and keeps the held keys and mouse buttons for callers that ask
 * for state. PollEvents and WaitForEvents both go through Handle, which updates that state as it
 * translates. An event taken during a wait is parked in waited_ and handed out first by the next
 * PollEvents, so the order of arrival holds. Window, render and pad device events are passed on to
 * window_ and pad_.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL_syswm.h>

#include <algorithm>

#include "platform/sdl/sdl_game_pad.h"
#include "platform/sdl/sdl_window.h"

namespace kel::platform {

// Our scancodes are SDL's.
static_assert(int{kScanA} == int{SDL_SCANCODE_A} && int{kScanZ} == int{SDL_SCANCODE_Z});
static_assert(int{kScan1} == int{SDL_SCANCODE_1} && int{kScan0} == int{SDL_SCANCODE_0});
static_assert(int{kScanReturn} == int{SDL_SCANCODE_RETURN} &&
              int{kScanSpace} == int{SDL_SCANCODE_SPACE});
static_assert(int{kScanF1} == int{SDL_SCANCODE_F1} && int{kScanF12} == int{SDL_SCANCODE_F12});
static_assert(int{kScanF13} == int{SDL_SCANCODE_F13} && int{kScanF24} == int{SDL_SCANCODE_F24});
static_assert(int{kScanUp} == int{SDL_SCANCODE_UP} && int{kScanKp0} == int{SDL_SCANCODE_KP_0});
static_assert(int{kScanKpPeriod} == int{SDL_SCANCODE_KP_PERIOD} &&
              int{kScanApplication} == int{SDL_SCANCODE_APPLICATION});
static_assert(int{kScanInternational1} == int{SDL_SCANCODE_INTERNATIONAL1} &&
              int{kScanInternational5} == int{SDL_SCANCODE_INTERNATIONAL5});
static_assert(int{kScanLang1} == int{SDL_SCANCODE_LANG1} &&
              int{kScanKpComma} == int{SDL_SCANCODE_KP_COMMA});
static_assert(int{kScanLCtrl} == int{SDL_SCANCODE_LCTRL} &&
              int{kScanRGui} == int{SDL_SCANCODE_RGUI});
// Handle checks scancodes against this count before using them as bitset indexes, so a smaller one
// would drop keys SDL can report.
static_assert(int{kScancodeCount} == int{SDL_NUM_SCANCODES});

SdlInput::SdlInput(SdlWindow& window, SdlGamePad* pad)
    : window_(window), pad_(pad), globalMouse_(!window.DriverWithoutFocus()) {}

void SdlInput::PollEvents(std::vector<InputEvent>& out) {
  out.insert(out.end(), waited_.begin(), waited_.end());
  waited_.clear();
  // One pump of the window system per pass, then the queue drained
  // (SDL_PollEvent would pump again for every event).
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Handle(e, out);
  window_.RedrawIfNeeded();
}

// Gives the X connection's descriptor, looked up once; the outcome is kept even when the lookup
// finds none.
int SdlInput::WindowSystemFd() {
  if (fdKnown_) return fd_;
  fdKnown_ = true;
  SDL_SysWMinfo info;
  // SDL reads the version in info to know the struct's layout, so it must be filled in before the
  // call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_.window(), &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display)
    fd_ = ConnectionNumber(info.info.x11.display);
  return fd_;
}

// Returns at the deadline, or earlier when something arrives, and at once if the deadline has
// passed. At most one event is handled here; others stay in SDL's queue for PollEvents.
void SdlInput::WaitForEvents(Clock& clock, uint64_t deadlineMs) {
  if (clock.NowMs() >= deadlineMs) return;
  if (const int fd = WindowSystemFd(); fd >= 0) {
    // Under X: whatever has arrived is taken in, then one wait on the
    // connection, exact to the deadline (the next PollEvents takes in what
    // ended it). One wake-up per frame when nothing happens.
    SDL_PumpEvents();
    SDL_Event e;
    // An event already read off the connection would not make the descriptor readable, so the
    // queue is checked before sleeping on it.
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      Handle(e, waited_);
      return;
    }
    clock.WaitUntilMs(deadlineMs, fd);
    return;
  }
  for (;;) {
    const uint64_t now = clock.NowMs();
    if (now >= deadlineMs) return;
    const uint64_t left = deadlineMs - now;
    if (left <= 1) break;
    // SDL's timeout is in whole milliseconds and may end late by a part of
    // one: wake a millisecond early and sleep the rest exactly.
    SDL_Event e;
    // With 16 ms left this waits up to 15. The cap of 1000 keeps the cast to int in range, and the
    // loop goes round again for longer waits.
    if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min<uint64_t>(left - 1, 1000))) == 1) {
      Handle(e, waited_);
      return;
    }
  }
  clock.SleepUntilMs(deadlineMs);
}

void SdlInput::Handle(const SDL_Event& e, std::vector<InputEvent>& out) {
  using K = InputEvent::Kind;
  InputEvent ev;
  // False for the extra mouse buttons, whose events are then dropped.
  auto button = [](uint8_t b, MouseButton& out) {
    if (b == SDL_BUTTON_LEFT)
      out = MouseButton::kLeft;
    else if (b == SDL_BUTTON_RIGHT)
      out = MouseButton::kRight;
    else if (b == SDL_BUTTON_MIDDLE)
      out = MouseButton::kMiddle;
    else
      return false;
    return true;
  };
  switch (e.type) {
    case SDL_QUIT:
      ev.kind = K::kCloseRequested;
      out.push_back(ev);
      break;
    case SDL_WINDOWEVENT:
      window_.HandleEvent(e);
      // window_ has seen the event by now, whichever window it names; only our own window's events
      // become InputEvents.
      if (e.window.windowID != window_.windowId()) break;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        ev.kind = K::kCloseRequested;
        out.push_back(ev);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        ev.kind = K::kFocusGained;
        out.push_back(ev);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        keys_.reset();  // key releases while away never reach us
        // No kKeyUp is sent for the keys just cleared; kFocusLost is the only sign that they are
        // no longer held.
        ev.kind = K::kFocusLost;
        out.push_back(ev);
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      window_.HandleEvent(e);
      break;
    case SDL_MOUSEMOTION:
      ev.kind = K::kMouseMove;
      ev.x = e.motion.x;
      ev.y = e.motion.y;
      out.push_back(ev);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (!button(e.button.button, ev.button)) break;
      ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? K::kButtonDown : K::kButtonUp;
      ev.x = e.button.x;
      ev.y = e.button.y;
      if (ev.kind == K::kButtonDown)
        buttons_ |= 1u << static_cast<int>(ev.button);
      else
        buttons_ &= ~(1u << static_cast<int>(ev.button));
      out.push_back(ev);
      break;
    case SDL_MOUSEWHEEL:
      ev.kind = K::kWheel;
      ev.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      // A purely horizontal scroll has a y of 0 and yields no event.
      if (ev.wheel != 0) out.push_back(ev);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int sc = e.key.keysym.scancode;
      if (sc <= 0 || sc >= kScancodeCount) break;
      if (e.type == SDL_KEYDOWN) {
        // A held key gives one kKeyDown, however long it repeats.
        if (e.key.repeat) break;
        keys_.set(static_cast<size_t>(sc));
        ev.kind = K::kKeyDown;
      } else {
        keys_.reset(static_cast<size_t>(sc));
        ev.kind = K::kKeyUp;
      }
      ev.scancode = sc;
      out.push_back(ev);
      break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pad_) pad_->HandleEvent(e);
      break;
    default:
      break;
  }
}

void SdlInput::KeyboardState(std::bitset<kScancodeCount>& down) {
  if (Focused())
    down = keys_;
  else
    down.reset();
}

// Narrows buttons_ to what the system still reports as held and stores the result. Bits are only
// cleared here, so a press made outside the window is not added.
uint32_t SdlInput::MouseButtonsDown() {
  // Nothing held: nothing to let go, and no round trip to the window system.
  if (!globalMouse_ || buttons_ == 0) return buttons_;
  // The system's own view also covers a release outside the window that
  // never reached it.
  const uint32_t g = SDL_GetGlobalMouseState(nullptr, nullptr);
  uint32_t sys = 0;
  // SDL's mask has middle at 2 and right at 4, while here right is 2 and middle 4, so a right
  // button alone turns 4 into 2. These values must match the bits Handle makes from MouseButton.
  if (g & SDL_BUTTON_LMASK) sys |= 1;
  if (g & SDL_BUTTON_RMASK) sys |= 2;
  if (g & SDL_BUTTON_MMASK) sys |= 4;
  buttons_ &= sys;
  return buttons_;
}

bool SdlInput::Focused() { return window_.Active(); }

}  // namespace kel::platform

#include <gtest/gtest.h>

#include "fixtures/sdl_test_env.h"
#include "platform/clock.h"
#include "platform/sdl/sdl_platform.h"

namespace kel::platform {
namespace {

using K = InputEvent::Kind;

class SdlEvents : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    p_ = SdlPlatform::Create(&error);
    ASSERT_TRUE(p_) << error;
  }
  std::vector<InputEvent> Feed(SDL_Event e) {
    std::vector<InputEvent> out;
    p_->input().Handle(e, out);
    return out;
  }
  SDL_Event Key(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    return e;
  }
  SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = p_->window().windowId();
    e.window.event = what;
    return e;
  }
  std::unique_ptr<SdlPlatform> p_;
};

TEST_F(SdlEvents, AWaitEndsWithTheFirstEventOrAtTheDeadline) {
  Clock& clock = SystemClock();
  std::vector<InputEvent> out;
  p_->input().PollEvents(out);  // whatever the window's creation queued
  // No event: the wait lasts to the deadline, and not short of it.
  uint64_t deadline = clock.NowMs() + 30;
  p_->input().WaitForEvents(clock, deadline);
  EXPECT_GE(clock.NowMs(), deadline);
  // An event ends the wait long before a far deadline, and the next poll
  // hands it out.
  SDL_Event e = Key(SDL_KEYDOWN, SDL_SCANCODE_Z);
  SDL_PushEvent(&e);
  deadline = clock.NowMs() + 60000;
  p_->input().WaitForEvents(clock, deadline);
  EXPECT_LT(clock.NowMs(), deadline);
  out.clear();
  p_->input().PollEvents(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, K::kKeyDown);
  EXPECT_EQ(out[0].scancode, int{kScanZ});
  // A deadline already passed returns at once.
  p_->input().WaitForEvents(clock, 0);
}

TEST_F(SdlEvents, KeysAreHeldFromDownToUpAndRepeatsAreNotEvents) {
  std::bitset<kScancodeCount> keys;
  EXPECT_EQ(Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_A)).at(0).kind, K::kKeyDown);
  EXPECT_TRUE(Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_A, 1)).empty());
  p_->input().KeyboardState(keys);
  EXPECT_TRUE(keys[kScanA]);
  Feed(Key(SDL_KEYUP, SDL_SCANCODE_A));
  p_->input().KeyboardState(keys);
  EXPECT_FALSE(keys[kScanA]);
  // A key held while the focus goes elsewhere is let go.
  Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT));
  EXPECT_EQ(Feed(Window(SDL_WINDOWEVENT_FOCUS_LOST)).at(0).kind, K::kFocusLost);
  p_->input().KeyboardState(keys);
  EXPECT_FALSE(keys.any());
}

TEST_F(SdlEvents, MouseWheelAndClosing) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 12;
  e.button.y = 34;
  auto out = Feed(e);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].button, MouseButton::kRight);
  EXPECT_EQ(out[0].x, 12);
  EXPECT_EQ(p_->input().MouseButtonsDown(), 2u);
  e.type = SDL_MOUSEBUTTONUP;
  Feed(e);
  EXPECT_EQ(p_->input().MouseButtonsDown(), 0u);
  e.button.button = SDL_BUTTON_X1;  // not one of ours
  e.type = SDL_MOUSEBUTTONDOWN;
  EXPECT_TRUE(Feed(e).empty());

  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = 2;
  w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  EXPECT_EQ(Feed(w).at(0).wheel, -2);

  EXPECT_EQ(Feed(Window(SDL_WINDOWEVENT_CLOSE)).at(0).kind, K::kCloseRequested);
  SDL_Event q{};
  q.type = SDL_QUIT;
  EXPECT_EQ(Feed(q).at(0).kind, K::kCloseRequested);
}

}  // namespace
}  // namespace kel::platform

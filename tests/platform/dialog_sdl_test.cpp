#include <gtest/gtest.h>

#include "fixtures/sdl_test_env.h"
#include "platform/sdl/sdl_platform.h"

namespace kel::platform {
namespace {

DialogRequest CloseQuestion() {
  DialogRequest r;
  r.key = "APPCLOSE_Text";
  r.caption = "テスト";
  r.text = "終了しますか？①\n\rもう一行";
  r.buttons = {
      {"ゲームの終了", "exit", 1}, {"キャンセル", "cancel", -1}, {"タイトルに戻る", "title", 0}};
  r.focusButton = 1;
  r.closeResult = -1;
  return r;
}

class SdlDialogs : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    p_ = SdlPlatform::Create(&error);
    ASSERT_TRUE(p_) << error;
    p_->window().SetMode({320, 240, false});
  }
  // Runs the dialog with these events arriving once it is on the screen.
  int RunWith(std::vector<SDL_Event> events) {
    p_->dialogs().SetFrameHook([events](int frame) {
      if (frame != 2) return;
      for (SDL_Event e : events) SDL_PushEvent(&e);
    });
    return p_->dialogs().Run(CloseQuestion());
  }
  static SDL_Event Key(SDL_Scancode sc, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    return e;
  }
  std::unique_ptr<SdlPlatform> p_;
};

TEST_F(SdlDialogs, KeysMoveTheFocusAndChoose) {
  struct Case {
    std::vector<SDL_Event> events;
    int result;
  } cases[] = {
      {{Key(SDL_SCANCODE_RETURN)}, -1},  // cancel has the focus
      {{Key(SDL_SCANCODE_TAB), Key(SDL_SCANCODE_RETURN)}, 0},
      {{Key(SDL_SCANCODE_TAB, KMOD_LSHIFT), Key(SDL_SCANCODE_SPACE)}, 1},
      {{Key(SDL_SCANCODE_RIGHT), Key(SDL_SCANCODE_RIGHT), Key(SDL_SCANCODE_KP_ENTER)}, 1},
      {{Key(SDL_SCANCODE_ESCAPE)}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(RunWith(c.events), c.result);
}

TEST_F(SdlDialogs, ClosingTheWindowGivesTheCloseResult) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  DialogRequest r = CloseQuestion();
  r.closeResult = 7;
  p_->dialogs().SetFrameHook([quit](int frame) {
    SDL_Event e = quit;
    if (frame == 1) SDL_PushEvent(&e);
  });
  EXPECT_EQ(p_->dialogs().Run(r), 7);
}

TEST_F(SdlDialogs, AClickOnAButtonChoosesIt) {
  // Once the dialog is drawn, the pointer goes to the third button's middle
  // and clicks there.
  SdlDialogHost& host = p_->dialogs();
  host.SetFrameHook([&host](int frame) {
    if (frame < 2 || host.buttonRects().size() != 3) return;
    const SDL_Rect r = host.buttonRects()[2];
    SDL_Event e{};
    if (frame == 2) {
      e.type = SDL_MOUSEMOTION;
      e.motion.x = r.x + r.w / 2;
      e.motion.y = r.y + r.h / 2;
    } else if (frame == 3 || frame == 4) {
      e.type = frame == 3 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = r.x + r.w / 2;
      e.button.y = r.y + r.h / 2;
    } else {
      e.type = SDL_QUIT;  // the click was missed
    }
    SDL_PushEvent(&e);
  });
  EXPECT_EQ(host.Run(CloseQuestion()), 0);
}

TEST_F(SdlDialogs, TheFontCoversCp932) {
  RunWith({Key(SDL_SCANCODE_ESCAPE)});
  const ImGuiLayer& layer = p_->dialogs().layer();
  for (unsigned cp : {0x3042u, 0x6F22u, 0x2460u, 0x2252u, 0xFF71u, 0x2026u})  // あ 漢 ① ≒ ｱ …
    EXPECT_TRUE(layer.HasGlyph(cp)) << std::hex << cp;
  RecordProperty("atlas_ms", std::to_string(layer.atlasMs()));
}

}  // namespace
}  // namespace kel::platform

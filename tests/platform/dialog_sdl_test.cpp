/*
 * Drives the SDL dialogs through real SDL events and checks what they return. A test sets a frame
 * hook on the dialog host before running a dialog; the run calls the hook with a frame number, and
 * the events pushed there move the focus, type, click or close the window. The hook has to be set
 * first because the run returns only once the dialog has ended.
 */
#include <gtest/gtest.h>

#include "fixtures/sdl_test_env.h"
#include "platform/sdl/sdl_platform.h"

namespace kel::platform {
namespace {

// The three buttons give 1, -1 and 0 in that order, and the focus starts on index 1, the cancel
// button. Closing also gives -1, so a test that must tell closing from cancel sets another close
// result.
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

// Once the dialog is drawn with its count buttons, the pointer goes to the
// middle of button index and clicks there; a missed click closes the window.
void ClickButton(SdlDialogHost& host, size_t count, int index, int frame) {
  // Before the buttons are laid out there is no rectangle to aim at, so nothing is pushed until
  // their number is the expected one.
  if (frame < 2 || host.buttonRects().size() != count) return;
  const SDL_Rect r = host.buttonRects()[static_cast<size_t>(index)];
  SDL_Event e{};
  // Motion, press and release each get a frame of their own, so the dialog sees the pointer over
  // the button before it goes down. From frame 5 on the window is closed.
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
    e.type = SDL_QUIT;
  }
  SDL_PushEvent(&e);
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
    // The hook keeps its own copy of the events. The loop copies each one again because
    // SDL_PushEvent takes a pointer to a non-const event, while the captured list is const.
    p_->dialogs().SetFrameHook([events](int frame) {
      if (frame != 2) return;
      for (SDL_Event e : events) SDL_PushEvent(&e);
    });
    return p_->dialogs().Run(CloseQuestion());
  }
  // Only the scancode and the modifiers are filled in; the key symbol stays 0, so the dialog has
  // to recognise keys by scancode.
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
  // Each case starts anew at index 1. Tab goes to index 2, which gives 0; Shift+Tab goes to index
  // 0, which gives 1; Right twice goes from 1 to 2 and wraps round to 0, which gives 1.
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
  // No button gives 7, so this result can only come from closing the window.
  r.closeResult = 7;
  p_->dialogs().SetFrameHook([quit](int frame) {
    SDL_Event e = quit;
    if (frame == 1) SDL_PushEvent(&e);
  });
  EXPECT_EQ(p_->dialogs().Run(r), 7);
}

TEST_F(SdlDialogs, AClickOnAButtonChoosesIt) {
  SdlDialogHost& host = p_->dialogs();
  // Index 2 gives 0 while closing gives -1, so a click that missed would show in the result.
  host.SetFrameHook([&host](int frame) { ClickButton(host, 3, 2, frame); });
  EXPECT_EQ(host.Run(CloseQuestion()), 0);
}

TEST_F(SdlDialogs, TheFontCoversCp932) {
  RunWith({Key(SDL_SCANCODE_ESCAPE)});
  const ImGuiLayer& layer = p_->dialogs().layer();
  for (unsigned cp : {0x3042u, 0x6F22u, 0x2460u, 0x2252u, 0xFF71u, 0x2026u})  // あ 漢 ① ≒ ｱ …
    EXPECT_TRUE(layer.HasGlyph(cp)) << std::hex << cp;
  // The time is only recorded in the test report; no limit is set on it.
  RecordProperty("atlas_ms", std::to_string(layer.atlasMs()));
}

// The text input: events arrive frame by frame once it is on the screen.
class SdlTextInput : public SdlDialogs {
 protected:
  TextInputRequest Request(std::string text) {
    TextInputRequest r;
    r.key = "TextInput";
    r.caption = "テキスト入力";
    r.prompt = "名前を入力してください。";
    r.text = std::move(text);
    r.limitLine = "最大16文字(２バイト文字は8文字)までです。";
    r.notice = "[注意] 使用できない文字";
    // Counts its calls in the fixture, so a test can tell whether leaving the dialog checked the
    // text at all. An empty string accepts the text.
    r.check = [this](const std::string& t) {
      ++checks;
      return t.find(',') == std::string::npos ? std::string() : std::string("refused");
    };
    return r;
  }
  // frames[i] are pushed at frame i + 2.
  TextInputResult RunWith(std::string text, std::vector<std::vector<SDL_Event>> frames) {
    // Frames 0 and 1 push nothing. With two batches, frame 2 pushes the first, frame 3 the second,
    // and from frame 4 on the window is closed, so a dialog that ignored its keys ends instead of
    // running on.
    p_->dialogs().SetFrameHook([frames](int frame) {
      const int i = frame - 2;
      if (i < 0) return;
      if (i >= static_cast<int>(frames.size())) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;  // nothing ended the dialog
        SDL_PushEvent(&quit);
        return;
      }
      for (SDL_Event e : frames[static_cast<size_t>(i)]) SDL_PushEvent(&e);
    });
    return p_->dialogs().RunTextInput(Request(std::move(text)));
  }
  static SDL_Event Typed(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds a fixed-size buffer; snprintf cuts a longer text to fit and keeps the
    // terminating zero.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
  }
  // Pushed in the same batch as the key's press, so that the key is not still held in the frames
  // after it.
  static SDL_Event KeyUp(SDL_Scancode sc) {
    SDL_Event e = Key(sc);
    e.type = SDL_KEYUP;
    return e;
  }
  int checks = 0;
};

TEST_F(SdlTextInput, TypingAndEnterConfirm) {
  // In the second case End drops the selection and puts the caret last, so Backspace takes only
  // the "z". In the last, Escape returns the edited text "keepx", but unconfirmed and without a
  // check.
  struct Case {
    const char* start;
    std::vector<std::vector<SDL_Event>> frames;
    bool confirmed;
    const char* text;
  } cases[] = {
      // The field starts with its text selected: typing replaces it.
      {"初め", {{Typed("abc"), Typed("日本")}, {Key(SDL_SCANCODE_RETURN)}}, true, "abc日本"},
      {"xyz",
       {{Key(SDL_SCANCODE_END), KeyUp(SDL_SCANCODE_END)},
        {Key(SDL_SCANCODE_BACKSPACE), KeyUp(SDL_SCANCODE_BACKSPACE)},
        {Key(SDL_SCANCODE_KP_ENTER)}},
       true,
       "xy"},
      {"as it was", {{Key(SDL_SCANCODE_RETURN)}}, true, "as it was"},
      {"keep", {{Key(SDL_SCANCODE_END)}, {Typed("x")}, {Key(SDL_SCANCODE_ESCAPE)}}, false, "keepx"},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so the count has to start again for each.
    checks = 0;
    const TextInputResult r = RunWith(c.start, c.frames);
    EXPECT_EQ(r.confirmed, c.confirmed) << c.start;
    EXPECT_EQ(r.text, c.text) << c.start;
    EXPECT_EQ(checks, c.confirmed ? 1 : 0) << c.start;
  }
}

TEST_F(SdlTextInput, ARefusedTextKeepsTheDialogOpen) {
  std::string shown;
  SdlDialogHost& host = p_->dialogs();
  // Return at frame 2 has the text refused; the reason is read at frame 4, while the dialog is
  // still open, and Escape then ends it without a second check. The captured locals outlive the
  // run, which calls the hook.
  host.SetFrameHook([&](int frame) {
    SDL_Event e = Key(SDL_SCANCODE_RETURN);
    if (frame == 2) SDL_PushEvent(&e);
    if (frame == 4) {
      shown = host.textRefusal();
      e = Key(SDL_SCANCODE_ESCAPE);
      SDL_PushEvent(&e);
    }
  });
  const TextInputResult r = host.RunTextInput(Request("a,b"));
  EXPECT_EQ(shown, "refused");
  EXPECT_EQ(checks, 1);
  EXPECT_FALSE(r.confirmed);
  EXPECT_EQ(r.text, "a,b");
}

TEST_F(SdlTextInput, TheButtonsAnswerClicks) {
  // Button 0 confirms and has the text checked once; button 1 cancels without a check.
  for (int which : {0, 1}) {
    SdlDialogHost& host = p_->dialogs();
    host.SetFrameHook([&host, which](int frame) { ClickButton(host, 2, which, frame); });
    checks = 0;
    const TextInputResult r = host.RunTextInput(Request("ok"));
    EXPECT_EQ(r.confirmed, which == 0);
    EXPECT_EQ(checks, which == 0 ? 1 : 0);
  }
}

}  // namespace
}  // namespace kel::platform

// The btn and sbtn command sets on real buttons, choices made by clicks
// during a button wait, the system buttons' looks and actions, and the sys
// command set.
#include <gtest/gtest.h>

#include <set>

#include "fixtures/anim_writer.h"
#include "fixtures/fake_picture_host.h"
#include "fixtures/png_writer.h"
#include "graphics/button_lib.h"
#include "graphics/cell_draw.h"
#include "objects/message_layer.h"
#include "objects/objects_fixture.h"
#include "objects/window_fixture.h"

namespace kel {
namespace {

std::string Sj(const char* utf8) { return text::Utf8ToCp932(utf8); }

// Left clicks at a position, by tick.
struct Pointer : ScriptInput {
  int tick = 0;
  std::map<int, std::pair<int32_t, int32_t>> clicks;
  int32_t x = -100000, y = -100000;
  bool Clicked(int code) override { return code == 256 && clicks.count(tick) > 0; }
  int32_t PointerX() override { return x; }
  int32_t PointerY() override { return y; }
};

class ButtonsTest : public ::testing::Test {
 protected:
  ButtonsTest() {
    ObjectEnvironment env;
    env.Layers = &factory_;
    s_ = std::make_unique<test::ObjectScript>(env);
    const std::vector<std::string> looks = {"normal",   "*OnMouse", "*OffMouse",
                                            "*OnClick", "*OnCheck", "*OffCheck",
                                            "*OnLock",  "*OffLock"};
    pictures_.files["b.b"] = test::NamedMotionsFixture(
        looks, 40, 20, true, test::WritePng(40, 20, std::vector<uint32_t>(800, 0xFF406080)));
    s_->script.SetInput(&pointer_);
  }
  // A button of type (btn or sbtn) named name at (x, y), 40 x 20.
  void Make(const char* type, const char* name, int x, int y, int number, const char* text) {
    s_->Run(std::string("\\gvar,") + type + "," + name);
    s_->RunAll({std::string("\\scp,") + name, "\\l,\"b.b\"",
                "\\p," + std::to_string(x) + "," + std::to_string(y) + ",0",
                "\\ui," + std::to_string(number), std::string("\\us,\"") + text + "\"", "\\e"});
  }
  TButtonLib& Button(const char* name) {
    return *ButtonOf(*s_->objects->Manager().Find(std::string(name) + ",0"));
  }
  std::string Look(const char* name) {
    return Button(name).MotionName(Button(name).CurrentMotion());
  }
  // Ticks of 25 ms, each with its click (if any) at the pointer.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      ++pointer_.tick;
      auto it = pointer_.clicks.find(pointer_.tick);
      if (it != pointer_.clicks.end()) std::tie(pointer_.x, pointer_.y) = it->second;
      s_->script.Step(25, true);
    }
  }
  void ClickAt(int32_t x, int32_t y) {
    pointer_.clicks[pointer_.tick + 1] = {x, y};
    Ticks(1);
  }
  std::string Errors() {
    std::string out;
    for (const std::string& m : s_->Messages())
      if (m.rfind("[位置]", 0) != 0) out += m + "|";
    return out;
  }

  test::FakePictureHost pictures_;
  test::FakeMessageHost host_;
  TARGB8888CellDraw cells_;
  MessageLayerFactory factory_{cells_, pictures_, host_};
  std::unique_ptr<test::ObjectScript> s_;
  Pointer pointer_;
};

TEST_F(ButtonsTest, AChoiceGivesTheClickedButtonsNameNumberAndText) {
  Make("btn", "left", 100, 100, 1, "go left");
  Make("btn", "right", 200, 100, 2, "go right");
  s_->Run("\\btn");
  Ticks(3);  // the buttons' hit areas are laid down by their first update
  ClickAt(10, 10);
  EXPECT_EQ(s_->script.WaitState, kWaitButton) << "outside every button: nothing";
  EXPECT_EQ(s_->Read("ResultBtnInt").IntValue, 0);
  ClickAt(215, 110);
  EXPECT_EQ(s_->script.WaitState, kWaitNone);
  EXPECT_EQ(s_->Read("ResultBtn").TextValue, "right,0");
  EXPECT_EQ(s_->Read("ResultBtn").ValueKind, kValueObject);
  EXPECT_EQ(s_->Read("ResultBtnInt").IntValue, 2);
  EXPECT_EQ(s_->Read("ResultBtnStr").TextValue, "go right");
  EXPECT_EQ(Look("right"), "*OnClick");
  // Locked, a button does not answer; the first of two over each other does.
  s_->RunAll({"\\scp,left", "\\lk", "\\btn"});
  ClickAt(110, 110);
  EXPECT_EQ(s_->script.WaitState, kWaitButton);
  s_->RunAll({"\\lk,0", "\\scp,right", "\\p,110,105,0"});
  Ticks(2);
  ClickAt(120, 110);
  EXPECT_EQ(s_->Read("ResultBtnStr").TextValue, "go left");
  // Outside a button wait buttons take no clicks.
  s_->Run("\\clk");
  ClickAt(120, 110);
  EXPECT_EQ(s_->script.WaitState, kWaitNone);
  EXPECT_EQ(Look("left"), "*OnClick") << "no hover tracking outside button waits";
}

TEST_F(ButtonsTest, ThePointerOverButtonsIsTrackedDuringButtonWaits) {
  Make("btn", "b", 100, 100, 1, "x");
  Ticks(2);
  pointer_.x = 110, pointer_.y = 110;
  Ticks(1);
  EXPECT_EQ(Look("b"), "normal");
  s_->Run("\\btn");
  Ticks(1);
  EXPECT_EQ(Look("b"), "*OnMouse");
  pointer_.x = 0;
  Ticks(1);
  EXPECT_EQ(Look("b"), "*OffMouse");
}

TEST_F(ButtonsTest, TheButtonCommands) {
  Make("btn", "b", 100, 100, 1, "x");
  Make("sbtn", "s", 300, 100, 1, "menu");
  const struct {
    const char* scope;
    const char* line;
    const char* look;    // of b, or empty
    const char* errors;  // logged messages, "|"-separated
  } cases[] = {
      {"b", "\\ck", "*OnCheck", ""},
      {"b", "\\ck,0", "*OffCheck", ""},
      {"b", "\\lk", "*OnLock", ""},
      {"b", "\\lk,0", "*OffLock", ""},
      {"b", "\\lc", "", "未定義の命令：\\lc|"},
      {"s", "\\lk", "", "未定義の命令：\\lk|"},
      {"s", "\\ck", "", "未定義の命令：\\ck|"},
      {"s", "\\ev,\"*OnMouse\",\"x\"", "", "未定義の命令：\\ev,\"*OnMouse\",\"x\"|"},
      {"b", "\\ev,\"*OnMouse\",\"x\"", "", ""},
      {"b", "\\w,100", "", "未定義の命令：\\w,100|"},
      {"b", "\\ac,\"a\"", "", "未定義の命令：\\ac,\"a\"|"},
      {"b", "\\lg", "", "未定義の命令：\\lg|"},
      {"b", "\\l,\"none.png\"", "", "\\l：画像にロードに失敗：none.png:|"},
      {"b", "\\gt", "", "未定義の命令：\\gt|"},
      {"b", "\\ts,200,40", "", ""},
      {"b", "\\t,abc", "", ""},
  };
  for (const auto& c : cases) {
    s_->Run(std::string("\\scp,") + c.scope);
    s_->Run(c.line);
    EXPECT_EQ(Errors(), c.errors) << c.line;
    s_->script.Log().SetFlag(false);
    if (*c.look) {
      EXPECT_EQ(Look("b"), c.look) << c.line;
    }
  }
  EXPECT_EQ(Button("b").Text().TextQueue().find("abc") != std::string::npos, true);
  s_->RunAll({"\\scp,s", "\\lc"});
  EXPECT_TRUE(Button("s").Locked());
  s_->RunAll({"\\ui,9", "\\us,\"quickload\""});
  EXPECT_EQ(Button("s").Record().value_number, 9);
  EXPECT_EQ(Button("s").Record().value_text, "quickload");
}

TEST_F(ButtonsTest, SystemButtonsShowWhatMayBeDoneAndCarryItOut) {
  Make("sbtn", "menu", 100, 100, 0, "menu");
  Make("sbtn", "auto", 200, 100, 0, "auto");
  Make("sbtn", "qload", 300, 100, 0, "quickload");
  bool quickSave = false;
  s_->script.SaveFileExists = [&](std::string_view) { return quickSave; };
  s_->Run("\\clk");
  Ticks(3);
  // After a reset every action is locked.
  EXPECT_EQ(Look("menu"), "*OnLock");
  EXPECT_EQ(Look("auto"), "*OnLock");
  ClickAt(110, 110);
  EXPECT_EQ(s_->script.Request, 0);
  EXPECT_EQ(s_->script.WaitState, kWaitNone) << "a locked button lets the click through";
  s_->script.ActionLockMask = 0;
  s_->Run("\\clk");
  Ticks(1);
  EXPECT_EQ(Look("menu"), "*OffLock");
  EXPECT_EQ(Look("qload"), "*OnLock") << "no quick save to load";
  ClickAt(110, 110);
  EXPECT_EQ(s_->script.Request, 3);
  EXPECT_EQ(s_->script.WaitState, kWaitClick) << "the button took the click";
  // A mode button toggles its mode and shows it checked.
  ClickAt(210, 110);
  EXPECT_EQ(s_->script.RunMode, 1);
  EXPECT_TRUE(Button("auto").Checked());
  Ticks(1);
  EXPECT_EQ(Look("auto"), "*OnCheck");
  ClickAt(210, 110);
  EXPECT_EQ(s_->script.RunMode, 0);
  EXPECT_FALSE(Button("auto").Checked());
  // Locked by its bit, or in a button wait where auto cannot start.
  s_->script.ActionLockMask = 1u << 7;
  Ticks(1);
  EXPECT_EQ(Look("auto"), "*OnLock");
  s_->script.ActionLockMask = 0;
  s_->Run("\\btn");
  Ticks(1);
  EXPECT_TRUE(Button("auto").Locked());
  s_->script.WaitState = kWaitClick;
  // The quick-load button follows the save folder (asked every 40th tick).
  quickSave = true;
  Ticks(45);
  EXPECT_FALSE(Button("qload").Locked());
  // A disabled system button ends the looks' updates for those after it.
  s_->RunAll({"\\scp,menu", "\\d"});
  s_->script.ActionLockMask = 0xFFFFFFFFu;
  Ticks(1);
  EXPECT_FALSE(Button("auto").Locked());
}

TEST_F(ButtonsTest, TheSystemCommands) {
  const struct {
    const char* line;
    uint8_t request;
    int32_t resultInt;  // -1: not looked at
  } cases[] = {
      {"\\e", 1, -1},           {"\\h", 4, -1},          {"\\l", 10, -1},
      {"\\s", 9, -1},           {"\\m", 3, -1},          {"\\qs", 12, -1},
      {"\\ql", 13, -1},         {"\\c", 11, -1},         {"\\c,\"VOLUME\"", 15, -1},
      {"\\c,\"voice\"", 16, -1}, {"\\c,\"other\"", 11, -1}, {"\\sm,1", 5, -1},
      {"\\sm,0", 0, -1},        {"\\sm", 0, 0},          {"\\il", 0, 0},
      {"\\p", 0, 0},            {"\\skp", 0, 0},
  };
  for (const auto& c : cases) {
    s_->RunAll({"\\scp,sys", "\\cal,ResultInt=-1"});
    s_->script.Request = 0;
    s_->Run(c.line);
    EXPECT_EQ(s_->script.Request, c.request) << c.line;
    if (c.resultInt >= 0) {
      EXPECT_EQ(s_->ResultInt(), c.resultInt) << c.line;
    }
  }
  EXPECT_EQ(s_->Messages().size(), 0u);
  // Run modes.
  s_->script.ActionLockMask = 0;
  s_->Run("\\p,2");
  EXPECT_EQ(s_->script.RunMode, 2);
  s_->Run("\\skp");
  EXPECT_EQ(s_->ResultInt(), 1);
  s_->Run("\\p,7");
  EXPECT_EQ(s_->script.RunMode, 2) << "7 changes nothing";
  s_->Run("\\p");
  EXPECT_EQ(s_->ResultInt(), 2);
  s_->Run("\\p,0");
  EXPECT_EQ(s_->script.RunMode, 0);
  s_->RunAll({"\\p,4", "\\sskp,1"});
  EXPECT_EQ(s_->script.RunMode, 0) << "sskp ends a scene skip";
  EXPECT_EQ(s_->script.SceneSkipEnabled, 1);
  // Lines per tick, masks, locks.
  s_->RunAll({"\\run,0", "\\in,6", "\\out", "\\lk,0"});
  EXPECT_EQ(s_->script.LinesPerTick, 256);
  EXPECT_EQ(s_->script.InputMask, 6);
  EXPECT_EQ(s_->script.OutputMask, -1);
  EXPECT_EQ(s_->script.ActionLockMask, 0u);
  s_->RunAll({"\\run,7", "\\lk"});
  EXPECT_EQ(s_->script.LinesPerTick, 7);
  EXPECT_EQ(s_->script.ActionLockMask, 0xFFFFFFFFu);
  // The interlace setting flips when the flag differs from it.
  s_->Run("\\il,5");
  EXPECT_EQ(s_->script.Context().storage.settings.active.Interlace, 1);
  s_->Run("\\il,1");
  EXPECT_EQ(s_->script.Context().storage.settings.active.Interlace, 1);
  s_->Run("\\il,0");
  EXPECT_EQ(s_->script.Context().storage.settings.active.Interlace, 0);
  // Save texts without their bracketed parts; layout names, scene return,
  // version.
  s_->Run(Sj("\\n,\"[rb,漢,かん]字だ\",\"a[b[c]d]e\",\"x]yz\",\"\""));
  EXPECT_EQ(s_->script.SaveTexts[0], Sj("字だ"));
  EXPECT_EQ(s_->script.SaveTexts[1], "ae");
  EXPECT_EQ(s_->script.SaveTexts[2], "x") << "an unbalanced ] drops what follows";
  EXPECT_EQ(s_->script.SaveTexts[3], "");
  s_->RunAll({"\\lf,\"l.dat\"", "\\sf,\"s.dat\"", "\\mf,\"m.dat\"", "\\hf,\"h.dat\"",
              "\\sret,@@scene", "\\v,\"1.02\""});
  EXPECT_EQ(s_->script.ScreenLabels[0], "l.dat");
  EXPECT_EQ(s_->script.ScreenLabels[1], "s.dat");
  EXPECT_EQ(s_->script.ScreenLabels[2], "m.dat");
  EXPECT_EQ(s_->script.ScreenLabels[3], "h.dat");
  EXPECT_EQ(s_->script.SceneReturnLabel, "@@scene");
  EXPECT_EQ(s_->script.VersionText, "1.02");
  s_->RunAll({"\\gvar,str,where", "\\cal,where=\"@@back\"", "\\sret,where"});
  EXPECT_EQ(s_->script.SceneReturnLabel, "@@back");
  s_->Run("\\sret,\"nolabel\"");
  EXPECT_EQ(s_->script.SceneReturnLabel, "");
  // Identifiers: 32 upper-case hexadecimal digits, new on every call.
  std::set<std::string> ids;
  for (int i = 0; i < 20; ++i) {
    s_->Run("\\id");
    const std::string id = s_->ResultStr();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 20u);
  // An unknown command is reported by sys, then as undefined.
  s_->Run("\\zz");
  EXPECT_EQ(Errors(), "未定義の命令です：(sys)/\\zz|未定義の命令：\\zz|");
}

TEST_F(ButtonsTest, AResetInTheScopeLoopOffersTheCommandToNoFreedObject) {
  // sys first in scope, then an image: "r" frees every object (the image
  // too) while the scope loop walks them. The loop stops; the freed image
  // is not reached (ASan would see it), nor the new objects.
  s_->RunAll({"\\gvar,img,pic", "\\scp,sys,pic,sys"});
  s_->script.StartFile = "Startup.s";
  s_->Run("\\r");
  EXPECT_EQ(s_->objects->Manager().Find("pic,0"), nullptr) << "gone with the reset";
  EXPECT_EQ(s_->script.Scope[0], "") << "the scope was emptied";
  EXPECT_NE(s_->objects->Manager().Find("sys,0"), nullptr) << "made again";
  // The reset's jump fails (no script): reported once, by the reset itself.
  const std::string errors = Errors();
  EXPECT_EQ(errors.find("未定義"), std::string::npos) << errors;
}

}  // namespace
}  // namespace kel

// The msg and log command sets on real message windows (coded bitmap fonts,
// a fake picture host), and the message wait state they report.
#include <gtest/gtest.h>

#include <utility>

#include "fixtures/anim_writer.h"
#include "fixtures/fake_picture_host.h"
#include "fixtures/png_writer.h"
#include "fixtures/text_rig.h"
#include "graphics/cell_draw.h"
#include "graphics/message_lib.h"
#include "objects/message_layer.h"
#include "objects/object_kinds.h"
#include "storage/record_io.h"
#include "objects/objects_fixture.h"
#include "objects/window_fixture.h"
#include "script/log_data.h"

namespace kel {
namespace {

std::string Sj(const char* utf8) { return text::Utf8ToCp932(utf8); }

using test::FakeMessageHost;

class MessageCommandsTest : public ::testing::Test {
 protected:
  // The environment must name the layer factory before the script is built from it. The commands
  // then declare win, make it the target of later commands, size its text area and queue one tag,
  // so a test starts with tags but no visible text.
  MessageCommandsTest() {
    ObjectEnvironment env;
    env.Layers = &factory_;
    s_ = std::make_unique<test::ObjectScript>(env);
    host_.log = &s_->script.Backlog();
    pictures_.files["frame.png"] = test::WritePng(4, 4, std::vector<uint32_t>(16, 0xFF000000));
    s_->RunAll({"\\gvar,msg,win", "\\scp,win", "\\ts,240,120", "\\t,[s,24,24]"});
  }
  TMessageLib& Win() {
    auto* o = s_->objects->Manager().Find("win,0");
    return *MessageWindowOf(*o);
  }
  TMessageText& Text() { return Win().Text(); }
  // The window drawn alone onto a black 400 x 300 screen.
  const TARGB8888& DrawnScreen() {
    // The window draws into cells_, the target its factory was given, and ComposeFrame then puts
    // those cells on screen_. The result refers to screen_, so a second call overwrites the first
    // picture.
    screen_.SetSize(400, 300);
    cells_.SetTarget(&screen_);
    Win().Draw(-1, 0, 0);
    cells_.ComposeFrame(0xFF000000, false);
    return screen_;
  }
  // The queue after the page's opening tags.
  std::string Added() { return Text().TextQueue().substr(start_); }
  // Call this just before the command under test: Added returns what lies beyond the remembered
  // size, so it relies on the queue only growing in between.
  void Mark() { start_ = Text().TextQueue().size(); }
  // Leaves out the messages that begin with [位置]. Messages hands over what has gathered since the
  // last call, so each error is seen once and the list can be compared after every command.
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (std::string& m : s_->Messages())
      if (m.rfind("[位置]", 0) != 0) out.push_back(std::move(m));
    return out;
  }

  test::FakePictureHost pictures_;
  FakeMessageHost host_;
  TARGB8888CellDraw cells_;
  TARGB8888 screen_;
  // Built from cells_, pictures_ and host_, so it must be declared after them. s_ follows and is
  // therefore destroyed first, while the factory its layers came from still exists.
  MessageLayerFactory factory_{cells_, pictures_, host_};
  std::unique_ptr<test::ObjectScript> s_;
  size_t start_ = 0;
};

TEST_F(MessageCommandsTest, TextCommandsAppendTextAndTags) {
  // Braces keep the comma in a,b as text while a bare comma ends the argument. \o evaluates its
  // expression. Colours are written in hexadecimal, so 16711680 becomes $ff0000 and -1 its
  // unsigned 32-bit form $ffffffff.
  const struct {
    const char* line;
    const char* added;
  } cases[] = {
      {"\\t,{a,b}", "a,b"},
      {"\\t,a,b", "a"},
      {"\\o,42", "42"},
      {"\\o,\"x\"+\"y\"", "xy"},
      {"\\n,30", "[n,30]"},
      {"\\oc,16711680", "[c,$ff0000]"},
      {"\\orc,-1", "[rc,$ffffffff]"},
      {"\\orb,\"base\",\"ruby\"", "[rb,base,ruby]"},
      {"\\opc,\"mid\"", "[pc,mid]"},
      {"\\opr,\"end\"", "[pr,end]"},
      {"\\w,500", "[w,500]"},
  };
  for (const auto& c : cases) {
    Mark();
    s_->Run(c.line);
    EXPECT_EQ(Added(), c.added) << c.line;
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MessageCommandsTest, SettingsReachTheWindow) {
  s_->RunAll({"\\ns,12", "\\bg,$11223344", "\\ac,\"Mio\"", "\\wv,200", "\\sv,30",
              "\\sk,1500", "\\as,257", "\\ap,1"});
  EXPECT_EQ(Text().BackgroundColour(), 0x223344u);
  EXPECT_EQ(Text().SpeakerName(), "Mio");
  // Four numbers give the edges, so the width is 410 - 10 = 400; two numbers give a width and a
  // height and put the left edge back to 0.
  s_->Run("\\ts,10,20,410,140");
  EXPECT_EQ(Text().AreaLeft(), 10);
  EXPECT_EQ(Text().AreaWidth(), 400);
  s_->Run("\\ts,400,120");
  EXPECT_EQ(Text().AreaLeft(), 0);
  EXPECT_EQ(Text().AreaHeight(), 120);
  EXPECT_EQ(Text().PenX(), 12) << "the line start begins the page";
  s_->Run("\\ls,1");
  EXPECT_TRUE(Text().Vertical());
  // 256 is 0x100, whose low byte is 0, so it turns vertical writing off although the number is not
  // zero.
  s_->Run("\\ls,256");
  EXPECT_FALSE(Text().Vertical()) << "the low byte counts";
}

TEST_F(MessageCommandsTest, VoicesPlayUnlessTheSecondArgumentSaysNot) {
  pictures_.files["v01.ogg"] = "ogg";
  s_->RunAll({"\\ac,\"Mio\"", "\\wv,180", "\\sc,3", "\\wf,\"v01.ogg\"",
              "\\wf,\"v01.ogg\",0", "\\wf,\"v01.ogg\",1"});
  ASSERT_EQ(host_.voices.size(), 3u);
  EXPECT_EQ(host_.voices[0].channel, 3) << "the window's sound channel";
  EXPECT_EQ(host_.voices[0].speaker, "Mio");
  EXPECT_EQ(host_.voices[0].volume, 180);
  EXPECT_TRUE(host_.voices[0].play);
  EXPECT_FALSE(host_.voices[1].play);
  EXPECT_TRUE(host_.voices[2].play);
  EXPECT_EQ(Text().VoiceFile(), "v01.ogg");
  s_->Run("\\wf,\"gone.ogg\"");
  EXPECT_EQ(host_.voices.size(), 3u) << "a voice that does not resolve is not played";
  EXPECT_EQ(s_->script.TimeFreeze, 2);
}

TEST_F(MessageCommandsTest, TheLogCommandAndTheVisibleTextQuery) {
  s_->Run("\\gt");
  EXPECT_EQ(s_->ResultInt(), 0) << "only tags so far";
  s_->RunAll({"\\ac,\"Mio\"", "\\t,hello", "\\gt"});
  EXPECT_EQ(s_->ResultInt(), 1);
  s_->Run("\\lg");
  ASSERT_EQ(s_->script.Backlog().Count(), 1);
  EXPECT_EQ(s_->script.Backlog().Speaker(0), "Mio");
  EXPECT_EQ(s_->script.Backlog().PlainText(0), "hello");
  s_->Run("\\gt");
  EXPECT_EQ(s_->ResultInt(), 0) << "the log text went with the commit";
  // The log object adds and clears entries; its text is not evaluated.
  s_->RunAll({"\\scp,log", "\\t,\"v.ogg\",99,\"Ren\",{a,b}"});
  // With log in scope, \t takes a voice, a volume, a speaker and the text. The newest entry is
  // read at index 0.
  ASSERT_EQ(s_->script.Backlog().Count(), 2);
  EXPECT_EQ(s_->script.Backlog().Text(0), "{a,b}");
  EXPECT_EQ(s_->script.Backlog().Speaker(0), "Ren");
  EXPECT_EQ(s_->script.Backlog().Voice(0), "v.ogg");
  EXPECT_EQ(s_->script.Backlog().Volume(0), 99);
  s_->Run("\\i");
  EXPECT_EQ(s_->script.Backlog().Count(), 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MessageCommandsTest, SharedImageCommandsAndThePositionQuery) {
  // The third word of \gp is a single space, which counts as empty. \p was given 7 as its third
  // value, so pz staying 0 shows that nothing was written to it.
  s_->RunAll({"\\var,int,px", "\\var,int,py", "\\var,int,pz", "\\p,30,40,7",
              "\\gp,px,py, ", "\\e", "\\ge"});
  EXPECT_EQ(s_->Read("px").IntValue, 30);
  EXPECT_EQ(s_->Read("py").IntValue, 40);
  EXPECT_EQ(s_->Read("pz").IntValue, 0) << "an empty word names no variable";
  EXPECT_EQ(s_->ResultInt(), 1);
  EXPECT_TRUE(Win().Active());
  s_->Run("\\l,\"frame.png\"");
  EXPECT_EQ(Win().FileName(), "frame.png");
  s_->Run("\\l,\"none.png\",\"two.png\"");
  EXPECT_EQ(Errors(), std::vector<std::string>{"\\l:画像のロードに失敗：none.png:two.png"});
  s_->Run("\\gx");
  EXPECT_EQ(Errors(), std::vector<std::string>{"未定義の命令：\\gx"}) << "not a message command";
  s_->Run("\\bl,\"none.png\",0,0");
  EXPECT_EQ(Errors(),
            std::vector<std::string>{"\\bl:外部定義ビットマップフォントのロードに失敗：none.png"});
}

TEST_F(MessageCommandsTest, TheMessageWaitStateFollowsTheWindows) {
  host_.speed = 50;
  EXPECT_EQ(s_->objects->MessageWaitState(), 0);
  s_->Run(Sj("\\t,あいう").c_str());
  EXPECT_EQ(s_->objects->MessageWaitState(), 5) << "typing";
  // Three line breaks do not fit in a height of 48, and 10000 ms is far more than the typing
  // needs, so the update runs into a full page.
  s_->RunAll({"\\ts,240,48", "\\t,[n][n][n]x"});
  Win().Update(10000);
  EXPECT_EQ(s_->objects->MessageWaitState(), 6) << "a full page";
  int32_t x = 0, y = 0;
  EXPECT_TRUE(Win().HitTest(-1, x, y));
  Win().Update(10000);
  EXPECT_EQ(s_->objects->MessageWaitState(), 0);
}

struct FakeInput : ScriptInput {
  bool click = false;
  // One click answers one query: exchange clears the flag as it reports it, so click is set again
  // before every step that should see one. A query for another code leaves it pending.
  bool Clicked(int code) override { return code == 256 && std::exchange(click, false); }
  int32_t PointerX() override { return 5; }
  int32_t PointerY() override { return 6; }
};

TEST_F(MessageCommandsTest, ClicksEndClickWaitsAndReachTheWindowsWhileTheScriptWaits) {
  FakeInput input;
  s_->script.SetInput(&input);
  s_->Run("\\clk");
  EXPECT_EQ(s_->script.WaitState, kWaitClick);
  s_->script.Step(1000, true);
  EXPECT_EQ(s_->script.WaitState, kWaitClick) << "no time ends a click wait";
  input.click = true;
  s_->script.Step(10, true);
  EXPECT_EQ(s_->script.WaitState, kWaitNone);
  EXPECT_EQ(s_->Read("ResultClkInt").IntValue, -1);
  s_->Run("\\clk,100");
  s_->script.Step(60, true);
  s_->script.Step(60, true);
  EXPECT_EQ(s_->script.WaitState, kWaitNone) << "a timed one ends by itself";
  EXPECT_EQ(s_->Read("ResultClkInt").IntValue, 0);

  host_.speed = 100;
  // The area is 48 high, so the two line breaks before the last character fill the page. \msg then
  // waits for the window, as kWaitMessage while it types and as kWaitPage while it is full.
  s_->RunAll({"\\ts,240,48", Sj("\\t,あいう[n][n]え").c_str(), "\\msg"});
  s_->script.Step(10, true);
  EXPECT_EQ(s_->script.WaitState, kWaitMessage) << "typing";
  input.click = true;
  s_->script.Step(10, true);
  EXPECT_EQ(s_->script.WaitState, kWaitPage) << "the click completed the page, which is full";
  EXPECT_EQ(Text().GetState(), TMessageText::kPageFull);
  s_->script.Step(10, false);
  EXPECT_EQ(s_->script.WaitState, kWaitPage);
  input.click = true;
  s_->script.Step(10, true);  // scrolls; the last character takes its 100 ms, and the
  s_->script.Step(100, true);  // window sees its queue empty one character later
  EXPECT_EQ(s_->script.WaitState, kWaitMessage);
  s_->script.Step(100, true);
  EXPECT_EQ(s_->script.WaitState, kWaitNone);
  EXPECT_EQ(Text().GetState(), TMessageText::kIdle);
}

TEST_F(MessageCommandsTest, AWindowsSavedStateHoldsItsLayerAndItsPage) {
  host_.speed = 10;
  const std::string text = Sj("\\t,あいう[c,$ff00ff00]えお");
  s_->RunAll({"\\p,30,40,2", "\\e", "\\ac,\"Mio\"", text});
  // At 10 ms a character, 25 ms stops inside the five characters, so the saved state has to carry
  // a read position in mid-queue and a page that is still typing.
  Win().Update(25);
  MemoryStream saved;
  RecordWriter out(saved);
  Win().SaveState(out);
  std::unique_ptr<ObjectLayer> copy = factory_.MakeLayer(kKindMessage);
  saved.Seek(0);
  RecordReader in(saved);
  ASSERT_TRUE(copy->LoadState(in));
  // The load must consume exactly what the save wrote; a byte more or less would put whatever is
  // read next from the same stream out of step.
  EXPECT_EQ(saved.Position(), saved.Size());
  auto& back = static_cast<TMessageLib&>(*copy->Image());
  EXPECT_EQ(back.X(), 30);
  EXPECT_EQ(back.Y(), 40);
  EXPECT_TRUE(back.Active());
  EXPECT_EQ(back.Text().SpeakerName(), "Mio");
  EXPECT_EQ(back.Text().TextQueue(), Text().TextQueue());
  EXPECT_EQ(back.Text().ReadPosition(), Text().ReadPosition());
  EXPECT_EQ(back.Text().GetState(), TMessageText::kTyping);
  // Cut short, the record is refused.
  MemoryStream cut(std::string_view(saved.View()).substr(0, 1400));
  RecordReader short_in(cut);
  EXPECT_FALSE(copy->LoadState(short_in));
}

TEST_F(MessageCommandsTest, AWindowWithoutAFramePictureDrawsItsTextAndFades) {
  s_->RunAll({"\\p,100,50,5", "\\e", "\\ts,10,20,250,140", "\\t,ab"});
  host_.speed = 0;
  Win().Update(10);
  const TARGB8888& screen = DrawnScreen();
  // The text's ink at the area's place on screen: (100 + 10, 50 + 20).
  EXPECT_NE(screen.Pixel(112 + 2, 72), 0xFF000000u);
  EXPECT_EQ(screen.Pixel(105, 72), 0xFF000000u);
  s_->Run("\\d");
  EXPECT_EQ(Win().Text().FadeLevel(), 0);
}

TEST_F(MessageCommandsTest, AFramePictureShowsTheTextOnItsSurfaceLayerAndTheScrollMotions) {
  // The frame's "*messurface" layer draws the text surface 30, 40 into the
  // window; a full page shows "*OnScroll", and the scroll "*OffScroll".
  auto motion = [](const char* name) {
    return test::FixMotion{name, {{"p", {test::FixKey{}}}, {"*MesSurface", {test::DrawKey(0, 240, 120, 30, 40)}}}};
  };
  test::FixAnim frame;
  frame.motions = {motion("m"), motion("*OnScroll"), motion("*OffScroll")};
  pictures_.files["frame.b"] = test::WriteAbmp10Fixture(frame);
  host_.speed = 0;
  s_->RunAll({"\\l,\"frame.b\"", "\\p,100,50,5", "\\e", "\\ts,240,120"});
  ASSERT_TRUE(Errors().empty()) << Errors().front();
  s_->Run("\\t,ab");
  Win().Update(10);
  const TARGB8888& screen = DrawnScreen();
  bool inside = false, outside = false;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      // Window position plus layer offset: x runs from 100 + 30 = 130 to 370, y from 50 + 40 = 90
      // to 210. Text the window drew itself would start at its own corner, (100, 50), and set
      // outside.
      const bool in = x >= 130 && x < 370 && y >= 90 && y < 210;
      bool& seen = in ? inside : outside;
      seen = seen || screen.Pixel(x, y) != 0xFF000000u;
    }
  EXPECT_TRUE(inside) << "the text on the surface layer";
  EXPECT_FALSE(outside) << "the window draws no text of its own";
  EXPECT_EQ(Win().MotionName(Win().CurrentMotion()), "m");
  // Five more line breaks run past the height of 120. The first update fills the page, and the
  // motion is checked after another one.
  s_->Run(std::string("\\t,") + Sj("あ[n]い[n]う[n]え[n]お[n]か"));
  Win().Update(10);
  ASSERT_EQ(Text().GetState(), TMessageText::kPageFull);
  Win().Update(10);
  EXPECT_EQ(Win().MotionName(Win().CurrentMotion()), "*OnScroll");
  int32_t x = 0, y = 0;
  Win().HitTest(-1, x, y);
  Win().Update(10);
  EXPECT_NE(Text().GetState(), TMessageText::kPageFull);
  EXPECT_EQ(Win().MotionName(Win().CurrentMotion()), "*OffScroll");
}

}  // namespace
}  // namespace kel

// The eff, cam, csr and scsr command sets on the engine's compositor, camera
// and cursor layers: every fade kind and the two colour calls each makes, the
// clock held after a fade, freezing the frame as it would be drawn, channel
// limits (the cursors' fixed ones and their messages), motions by name and
// number, and the interpreter's tick moving the camera and the transitions.
#include <gtest/gtest.h>

#include "fixtures/anim_writer.h"
#include "fixtures/fake_picture_host.h"
#include "fixtures/png_writer.h"
#include "objects/image_layer.h"
#include "objects/objects_fixture.h"
#include "objects/scene_members.h"

namespace kel {
namespace {

std::string Png(int w, int h, uint32_t colour) {
  return test::WritePng(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, colour));
}

class SceneCommandsTest : public ::testing::Test {
 protected:
  SceneCommandsTest() {
    ObjectEnvironment env;
    env.Layers = &factory_;
    scene_.AddTo(env);
    s_ = std::make_unique<test::ObjectScript>(env);
    scene_.InstallInto(s_->script, [this](int32_t& x, int32_t& y) {
      x = pointerX_;
      y = pointerY_;
    });
    scene_.Graphic().SetScreenSize(80, 60);
    host_.files["red.png"] = Png(80, 60, 0xFFFF0000);
    host_.files["bad.bmp"] = "BM damaged";
    test::FixAnim f;
    f.motions.push_back({"*Default", {{"p", {test::FixKey{}}}}});
    f.motions.push_back({"*OnLoad", {{"p", {test::FixKey{}}}}});
    f.motions.push_back({"Third", {{"p", {test::FixKey{}}}}});
    host_.files["cursor.b"] = test::WriteAbmp10Fixture(f);
  }
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (std::string& m : s_->Messages())
      if (m.rfind("[位置]", 0) != 0) out.push_back(std::move(m));
    return out;
  }
  TKelGraphic& G() { return scene_.Graphic(); }

  test::FakePictureHost host_;
  SceneMembers scene_{host_, [](int32_t n) { return n; }};
  ImageLayerFactory factory_{scene_.Graphic().Renderer(), host_};
  std::unique_ptr<test::ObjectScript> s_;
  int32_t pointerX_ = 0, pointerY_ = 0;
};

TEST_F(SceneCommandsTest, FadeKindsMakeTheirTransitionsAndHoldTheClock) {
  struct Case {
    const char* line;
    uint8_t state;
    int32_t duration;
    uint32_t start, target;  // colours
    uint8_t kind;
    const char* error;
  };
  const Case cases[] = {
      {"\\fdi,0,700", 2, 700, 0, 0, 0, ""},
      {"\\fdo,0,700", 3, 700, 0, 0, 0, ""},
      {"\\fdi,1,300,\"missing.bmp\"", 4, 300, 0, 0, 0, ""},
      {"\\fdo,1,300,\"missing.bmp\"", 5, 300, 0, 0, 0, ""},
      {"\\fdi,1,300,\"bad.bmp\"", 4, 300, 0, 0, 0, "\\fdi:画像ファイルのロードに失敗：bad.bmp"},
      // From the colour to clear, and from clear to the colour.
      {"\\fdi,2,1000,$FF000000,0", 8, 1000, 0xFF000000, 0x00000000, 0, ""},
      {"\\fdo,2,1000,$FF204060,3", 8, 1000, 0x00204060, 0xFF204060, 3, ""},
      {"\\fdo,2,1000,$FF204060,12", 8, 1000, 0x00204060, 0xFF204060, 4, ""},
      {"\\fdi,3,500,\"cursor.b\"", 9, 500, 0, 0, 0, ""},
      {"\\fdo,3,500,\"cursor.b\"", 0, 0, 0, 0, 0, ""},  // fade in only
      {"\\fdi,7,500", 0, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    s_->RunAll({"\\scp,eff", "\\i"});
    s_->script.TimeFreeze = 0;
    s_->Run(c.line);
    EXPECT_EQ(G().CurrentState(), c.state) << c.line;
    EXPECT_EQ(G().DurationMs(), c.duration) << c.line;
    if (c.state == TKelGraphic::kColour) {
      EXPECT_EQ(G().Record().start_colour, c.start) << c.line;
      EXPECT_EQ(G().Record().target_colour, c.target) << c.line;
    }
    EXPECT_EQ(G().CurrentEffectKind(), c.kind) << c.line;
    EXPECT_EQ(s_->script.TimeFreeze, 2) << c.line;
    const std::vector<std::string> errors = Errors();
    if (*c.error)
      EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.line;
    else
      EXPECT_TRUE(errors.empty()) << c.line << ": " << (errors.empty() ? "" : errors[0]);
    s_->context.log.SetFlag(false);
  }
}

TEST_F(SceneCommandsTest, FreezingTakesTheFrameAsItWouldBeDrawn) {
  s_->RunAll({"\\gvar,img,pic", "\\scp,pic", "\\l,\"red.png\"", "\\e", "\\scp,eff", "\\c"});
  EXPECT_EQ(G().CurrentState(), TKelGraphic::kFrozen);
  EXPECT_EQ(G().Frozen().Pixel(40, 30), 0xFFFF0000u);
  // Ending the transition, the background colour and motion blur.
  s_->RunAll({"\\i", "\\bg,$123456", "\\mb,1"});
  EXPECT_EQ(G().CurrentState(), TKelGraphic::kLive);
  EXPECT_EQ(G().Background(), 0xFF123456u);
  EXPECT_EQ(G().Record().motion_blur, 1);
  s_->Run("\\mb,2");
  EXPECT_EQ(G().Record().motion_blur, 0);
}

TEST_F(SceneCommandsTest, ChannelLimits) {
  // The effect object checks the channel counts; the cursors have fixed
  // limits of 6 and 5 (the effect channel's message says "\sd").
  struct Case {
    const char* scope;
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"eff", "\\sc,7", ""},
      {"eff", "\\sc,8", "\\sc:範囲外のチャンネルを指定しました"},
      {"eff", "\\dc,14", ""},
      {"eff", "\\dc,15", "\\dc:範囲外のチャンネルを指定しました"},
      {"eff", "\\dc,-1", "\\dc:範囲外のチャンネルを指定しました"},
      {"csr", "\\sc,6", ""},
      {"csr", "\\sc,7", "\\sc:範囲外のチャンネルを指定しました"},
      {"scsr", "\\dc,5", ""},
      {"scsr", "\\dc,6", "\\sd:範囲外のチャンネルを指定しました"},
  };
  for (const Case& c : cases) {
    s_->Run(std::string("\\scp,") + c.scope);
    s_->Run(c.line);
    const std::vector<std::string> errors = Errors();
    if (*c.error)
      EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.scope << c.line;
    else
      EXPECT_TRUE(errors.empty()) << c.scope << c.line;
    s_->context.log.SetFlag(false);
  }
  EXPECT_EQ(G().Record().transition_sound_channel, 7);
  EXPECT_EQ(G().Record().transition_dsound_channel, 14);
  EXPECT_EQ(scene_.Cursor().Record().sound_channel, 6);
  EXPECT_EQ(scene_.SysCursor().Record().direct_sound_channel, 5);
}

TEST_F(SceneCommandsTest, CursorsLoadMoveAndChangeMotions) {
  s_->RunAll({"\\scp,scsr", "\\l,\"cursor.b\"", "\\e", "\\p,4,5,6,0", "\\mm,3", "\\in,7", "\\out"});
  TImageLib& sys = scene_.SysCursor();
  EXPECT_EQ(sys.FileName(), "cursor.b");
  EXPECT_TRUE(sys.Active());
  EXPECT_EQ(sys.X(), 4);
  EXPECT_EQ(sys.Record().easing, 3);
  EXPECT_EQ(sys.Record().input_mask, 7);
  EXPECT_EQ(sys.Record().draw_mask, -1);
  s_->Run("\\m,\"*onload\"");
  EXPECT_EQ(sys.CurrentMotion(), 1);
  s_->Run("\\m,2");
  EXPECT_EQ(sys.CurrentMotion(), 2);
  EXPECT_TRUE(Errors().empty());
  // csr has no "m"; a load that fails says both names and holds the clock.
  s_->RunAll({"\\scp,csr", "\\m,1"});
  EXPECT_EQ(Errors(), std::vector<std::string>{"未定義の命令：\\m,1"});
  s_->context.log.SetFlag(false);
  s_->script.TimeFreeze = 0;
  s_->Run("\\l,\"none.b\",\"two.png\"");
  EXPECT_EQ(Errors(), std::vector<std::string>{"\\l:画像ファイルのロードに失敗：none.b:two.png"});
  EXPECT_EQ(s_->script.TimeFreeze, 2);
  s_->context.log.SetFlag(false);
}

TEST_F(SceneCommandsTest, TheTickMovesTheCameraAndTheTransitions) {
  s_->RunAll({"\\scp,cam", "\\mm,1", "\\p,100,-40,1000", "\\scp,eff", "\\fdi,0,1000"});
  s_->script.Step(500, false);
  EXPECT_EQ(scene_.Camera().X(), 0);  // the clock was held by the fade
  s_->script.Step(500, false);
  EXPECT_EQ(scene_.Camera().X(), 50);
  EXPECT_EQ(scene_.Camera().Y(), -20);
  EXPECT_EQ(G().ElapsedMs(), 500);
  s_->script.Step(500, false);
  EXPECT_EQ(G().CurrentState(), TKelGraphic::kLive);
  s_->RunAll({"\\scp,cam", "\\i"});
  EXPECT_EQ(scene_.Camera().Record().target_x, 0);
  EXPECT_EQ(scene_.Camera().Record().curve, 0);
  // A reset of the game resets the compositor and the camera.
  s_->RunAll({"\\mm,1", "\\p,10,10,0", "\\scp,eff", "\\fdo,0,100"});
  s_->script.Step(10, false);
  s_->script.ResetState();
  EXPECT_EQ(G().CurrentState(), TKelGraphic::kLive);
  EXPECT_EQ(scene_.Camera().X(), 0);
}

TEST_F(SceneCommandsTest, TheCursorFollowsThePointer) {
  s_->RunAll({"\\scp,csr", "\\l,\"red.png\"", "\\e", "\\p,-3,-2,9000,0"});
  pointerX_ = 30;
  pointerY_ = 20;
  s_->script.DrawFrame(false, true);
  EXPECT_EQ(G().Screen().Pixel(27, 18), 0xFFFF0000u);
  EXPECT_EQ(G().Screen().Pixel(26, 18), 0xFF000000u);  // the background
  EXPECT_EQ(G().Screen().Pixel(27, 17), 0xFF000000u);
}

}  // namespace
}  // namespace kel

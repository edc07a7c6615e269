// The snd and dsnd command sets on the whole sound system over the headless
// device, with sounds generated at test time.
#include "objects/command_sets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/sound_fixture.h"
#include "objects/objects_fixture.h"
#include "objects/sound_channels.h"

namespace kel {
namespace {

using Lines = std::vector<std::string>;
using test::OggSpec;

class SoundCommandsTest : public test::SoundFixture {
 protected:
  void SetUp() override {
    test::SoundFixture::SetUp();
    view_ = std::make_unique<ScriptSoundView>(*sound_);
    ObjectEnvironment env;
    env.StreamChannels = view_->Streams();
    env.BufferedChannels = view_->Effects();
    s_ = std::make_unique<test::ObjectScript>(env);
    s_->script.SetSound(view_.get());
  }
  void TearDown() override {
    s_.reset();
    view_.reset();
    test::SoundFixture::TearDown();
  }
  // Runs the line and answers ResultInt and ResultStr afterwards.
  std::pair<int32_t, std::string> Query(std::string_view line) {
    s_->Run(line);
    return {s_->ResultInt(), s_->ResultStr()};
  }

  std::unique_ptr<ScriptSoundView> view_;
  std::unique_ptr<test::ObjectScript> s_;
};

TEST_F(SoundCommandsTest, StreamChannelLoadsPlaysAndReportsItsState) {
  WriteOgg("bgm\\a.ogg");
  s_->RunAll({"\\scp,snd(3)", "\\l,\"bgm\\a.ogg\""});
  EXPECT_EQ(Query("\\gf"), std::make_pair(1, std::string("bgm\\a.ogg")));
  struct Step {
    const char* command;
    int32_t state;
    const char* text;
  } steps[] = {
      {nullptr, 1, "Stop"}, {"\\p,1", 3, "LoopPlay"}, {"\\p", 2, "Play"},   {"\\p,2", 2, "Play"},
      {"\\s", 1, "Stop"},   {"\\p,1", 3, "LoopPlay"}, {"\\i", 0, "NoFile"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.command ? st.command : "after loading");
    if (st.command) s_->Run(st.command);
    EXPECT_EQ(Query("\\gp"), std::make_pair(st.state, std::string(st.text)));
  }
  EXPECT_EQ(Query("\\gf"), std::make_pair(0, std::string()));
  // Only channel 3 was touched.
  EXPECT_EQ(Streams().GetFileName(0), "");
  EXPECT_EQ(s_->Messages(), Lines{});
}

TEST_F(SoundCommandsTest, FailedLoadsLogTheirMessageWithTheName) {
  WriteOgg("bgm\\a.ogg");
  WriteFile("bgm\\bad.ogg", "not an ogg file, only text");
  WriteFile("se\\bad.ogg", "not an ogg file either");
  struct Case {
    const char* scope;
    const char* name;
    const char* message;
  } cases[] = {
      {"snd(0)", "bgm\\none.ogg", "\\l：サウンドデータのロードに失敗：bgm\\none.ogg"},
      {"snd(0)", "bgm\\bad.ogg", "\\l：サウンドデータのロードに失敗：bgm\\bad.ogg"},
      {"snd(0)", "..\\a.ogg", "\\l：サウンドデータのロードに失敗：..\\a.ogg"},
      {"dsnd(4)", "se\\none.ogg", "\\l:サウンドデータのロードに失敗：se\\none.ogg"},
      {"dsnd(4)", "se\\bad.ogg", "\\l:サウンドデータのロードに失敗：se\\bad.ogg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s_->RunAll({std::string("\\scp,") + c.scope, "\\l,\"bgm\\a.ogg\"", "\\p,1"});
    ASSERT_EQ(s_->Messages(), Lines{});
    s_->Run(std::string("\\l,\"") + c.name + "\"");
    const Lines logged = s_->Messages();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], c.message);
    EXPECT_EQ(logged[1].rfind("[位置]:", 0), 0u);
    // A stream channel that failed is empty but keeps the name asked for; an
    // effect channel whose file is missing keeps what it had, one whose file
    // does not decode is empty.
    const bool stream = c.scope[0] == 's';
    const bool missing = std::string(c.name).find("bad") == std::string::npos;
    const auto state = Query("\\gp");
    EXPECT_EQ(state.first, !stream && missing ? 3 : 0);
    if (stream) {
      EXPECT_EQ(Query("\\gf").second, c.name);
    }
    s_->Run("\\i");
  }
}

TEST_F(SoundCommandsTest, LoadingHoldsTheClockForOneTickOutsideFastModes) {
  WriteOgg("a.ogg");
  struct Case {
    const char* scope;
    const char* file;
    uint8_t runMode;
    int32_t freeze;
  } cases[] = {
      {"snd(1)", "a.ogg", 0, 2},     {"snd(1)", "none.ogg", 0, 2}, {"dsnd(1)", "a.ogg", 0, 2},
      {"dsnd(1)", "none.ogg", 0, 2}, {"snd(1)", "a.ogg", 3, 0},    {"dsnd(1)", "a.ogg", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scope) + " " + c.file + " mode " + std::to_string(c.runMode));
    s_->script.TimeFreeze = 0;
    s_->script.RunMode = c.runMode;
    s_->RunAll({std::string("\\scp,") + c.scope, std::string("\\l,\"") + c.file + "\""});
    EXPECT_EQ(s_->script.TimeFreeze, c.freeze);
    s_->Messages();
  }
  s_->script.RunMode = 0;
}

TEST_F(SoundCommandsTest, StreamVolumeGroupSeekAndDescription) {
  OggSpec spec;
  spec.seconds = 4;
  WriteOgg("a.ogg", spec);
  s_->RunAll({"\\scp,snd(2)", "\\l,\"a.ogg\"", "\\v,128,0"});
  EXPECT_EQ(Query("\\gv"), std::make_pair(128, std::string()));
  // A fade reports its target at once.
  s_->Run("\\v,64,1000");
  EXPECT_EQ(Query("\\gv").first, 64);
  EXPECT_EQ(Streams().Record(2).fadeMs, 1000);
  s_->RunAll({"\\t,1", "\\sk,1500", "\\sv,0"});
  EXPECT_EQ(Streams().GetGroup(2), 1);
  EXPECT_NEAR(Streams().Decoder(2)->Tell(), 1.5, 1e-3);
  EXPECT_EQ(Streams().Record(2).seekMs, 1500);
  const TKelObjectDataCustom* o = s_->objects->Manager().Find("snd,2");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Describe(), "file(a.ogg)state(1)vol(64)type(1)");
  EXPECT_EQ(s_->Messages(), Lines{});
}

TEST_F(SoundCommandsTest, EqualizerArgumentFormsReachTheChannel) {
  WriteOgg("a.ogg");
  s_->RunAll({"\\scp,snd(0)", "\\l,\"a.ogg\""});
  auto bands = [this] { return Streams().Decoder(0)->CurrentBands(); };
  // Four bands at once: bands 0, 85, 170 and 255 sit on the control points.
  s_->Run("\\eq,255,0,128,255,64");
  auto b = bands();
  EXPECT_NEAR(b[0], 128 / 255.0, 1e-6);
  EXPECT_NEAR(b[85], 1.0, 1e-6);
  EXPECT_NEAR(b[170], 64 / 255.0, 1e-6);
  EXPECT_NEAR(b[255], 1.0, 1e-6);
  // Six or eighteen arguments name no band count: nothing changes.
  s_->Run("\\eq,0,0,0,0,0,0");
  s_->Run("\\eq,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(bands(), b);
  // Seventeen arguments: sixteen bands, the first argument the last band.
  s_->Run("\\eq,51,0,255,255,255,255,255,255,255,255,255,255,255,255,255,255,255");
  b = bands();
  EXPECT_NEAR(b[0], 1.0, 1e-6);
  EXPECT_NEAR(b[255], 51 / 255.0, 1e-6);
  // With a time the bands glide instead of jumping.
  s_->Run("\\eq,0,500,0,0,0,0,0,0,0");
  EXPECT_EQ(bands(), b);
  EXPECT_TRUE(Streams().Decoder(0)->EqualizerActive());
  EXPECT_EQ(s_->Messages(), Lines{});
}

TEST_F(SoundCommandsTest, SwapClampsItsChannelNumbers) {
  WriteOgg("a.ogg");
  WriteOgg("b.ogg");
  struct Case {
    const char* args;
    int from, to;
  } cases[] = {{"-3,99", 0, 7}, {"7,0", 7, 0}, {"2,5", 2, 5}, {"99,99", 7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Streams().ClearAll();
    ASSERT_TRUE(Streams().Load(c.from, "a.ogg", 0, false, 0));
    if (c.from != c.to) {
      ASSERT_TRUE(Streams().Load(c.to, "b.ogg", 0, false, 0));
    }
    // The object asked is none of the two.
    s_->RunAll({"\\scp,snd(4)", std::string("\\sw,") + c.args});
    EXPECT_EQ(Streams().GetFileName(c.to), "a.ogg");
    if (c.from != c.to) {
      EXPECT_EQ(Streams().GetFileName(c.from), "b.ogg");
    }
  }
  // \swap of two sound objects exchanges their channels.
  Streams().ClearAll();
  ASSERT_TRUE(Streams().Load(1, "a.ogg", 0, false, 0));
  s_->Run("\\swap,snd(1),snd(6)");
  EXPECT_EQ(Streams().GetFileName(6), "a.ogg");
  EXPECT_EQ(Streams().GetFileName(1), "");
  EXPECT_EQ(s_->Messages(), Lines{});
}

TEST_F(SoundCommandsTest, EffectChannelCommands) {
  WriteOgg("se\\a.ogg");
  s_->RunAll({"\\scp,dsnd(14)", "\\l,\"se\\a.ogg\""});
  EXPECT_EQ(Query("\\gf"), std::make_pair(1, std::string("se\\a.ogg")));
  EXPECT_EQ(Effects().Record(14).group, 2);
  EXPECT_EQ(Query("\\gp"), std::make_pair(1, std::string("Stop")));
  s_->Run("\\v,100");
  EXPECT_EQ(Query("\\gv"), std::make_pair(100, std::string()));
  s_->Run("\\p,1");
  EXPECT_EQ(Query("\\gp"), std::make_pair(3, std::string("LoopPlay")));
  // 100 × 255 / 255 = 100: 100 × 12 − 3060 hundredths of a decibel.
  EXPECT_EQ(device_->ChannelVolume(14), -1860);
  s_->Run("\\s");
  EXPECT_EQ(Query("\\gp").first, 1);
  s_->Run("\\mv,40");
  for (int i = 0; i < Effects().Count(); ++i) EXPECT_EQ(Effects().CurrentGroupVolume(i), 40);
  s_->Run("\\i");
  EXPECT_EQ(Query("\\gp"), std::make_pair(0, std::string("NoFile")));
  EXPECT_EQ(Query("\\gv").first, 255);
  // Commands of the other family are unknown here.
  s_->Run("\\gt");
  const Lines logged = s_->Messages();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged[0], "未定義の命令：\\gt");
}

// The interpreter's view of the sound system (its sound waits and resets)
// shows what the objects did to the stream channels.
TEST_F(SoundCommandsTest, TheInterpreterSeesTheChannelsTheObjectsDrive) {
  OggSpec spec;
  spec.seconds = 4;
  WriteOgg("a.ogg", spec);
  s_->RunAll({"\\scp,snd(2)", "\\l,\"a.ogg\"", "\\sk,1500"});
  EXPECT_FALSE(view_->StreamPlaying(2));  // loaded, stopped
  s_->Run("\\p,1");
  EXPECT_TRUE(view_->StreamPlaying(2));
  EXPECT_FALSE(view_->StreamPlaying(1));
  EXPECT_FALSE(view_->StreamPlaying(8));
  EXPECT_EQ(view_->StreamChannelCount(), 8);
  EXPECT_GT(view_->StreamPositionMs(2), 0);
  EXPECT_EQ(view_->StreamPositionMs(2), Query("\\gt").first);
  EXPECT_EQ(view_->StreamPositionMs(-1), 0);
  // A reset of the interpreter empties every channel.
  ASSERT_TRUE(Effects().Load(0, "a.ogg", 2, false));
  s_->script.ResetState();
  EXPECT_EQ(Streams().GetState(2), 0);
  EXPECT_EQ(Effects().GetState(0), 0);
  EXPECT_EQ(s_->Messages(), Lines{});
}

TEST(SoundCommandsAlone, WithoutASoundSystemTheCommandsAreKnownAndNeutral) {
  test::ObjectScript s;
  s.RunAll({"\\scp,snd(0),dsnd(0)", "\\l,\"a.ogg\"", "\\p,1", "\\v,10", "\\s", "\\i"});
  s.Run("\\gp");
  EXPECT_EQ(s.ResultInt(), 0);
  EXPECT_EQ(s.ResultStr(), "NoFile");
  s.Run("\\scp,snd(0)");
  s.Run("\\gt");
  EXPECT_EQ(s.ResultInt(), 0);
  EXPECT_EQ(s.Messages(), Lines{});
}

}  // namespace
}  // namespace kel

// Message windows' voices on the real stream channels: the speaker's group
// and volume, muted speakers, voices not played, and a new page fading out
// the speaker's voices only.
#include <gtest/gtest.h>

#include "audio/sound_fixture.h"
#include "graphics/argb8888_font.h"
#include "script/interpreter.h"
#include "script/script_context.h"
#include "shell/engine_message_host.h"
#include "storage/system_config.h"

namespace kel {
namespace {

// Builds the host on the fixture's real sound, the script and the settings. A test changes
// settings_ or script_ between calls to the host, so the host has to read them at the call, not
// keep values from its construction.
class EngineMessageHostTest : public test::SoundFixture {
 protected:
  void SetUp() override {
    test::SoundFixture::SetUp();
    WriteOgg("voice\\a.ogg");
    WriteOgg("bgm\\m.ogg");
    // Group 3 links the three settings the tests use: the speaker's name here, the volume below
    // and ActorMute[3] later on.
    settings_.VoiceGroups[3] = {"Mio"};
    settings_.ActorVolume[3] = 128;
    host_ = std::make_unique<EngineMessageHost>(fonts_, *sound_, script_, settings_);
  }
  void TearDown() override {
    // The host was built on the fixture's sound, so it is let go before the base class tears down.
    host_.reset();
    test::SoundFixture::TearDown();
  }

  ScriptContext context_{storage_};
  TKelScript script_{context_};
  TSystemData settings_;
  TFontSlots fonts_;
  std::unique_ptr<EngineMessageHost> host_;
};

TEST_F(EngineMessageHostTest, AVoicePlaysOnceInItsSpeakersGroupAtTheSpeakersVolume) {
  // The name is in lower case while the group lists "Mio", so finding group 3 also shows that case
  // does not matter.
  host_->StartVoice(2, "voice\\a.ogg", "mio", true, 200, 0, 0);
  EXPECT_EQ(Streams().GetState(2), 2) << "playing once";
  EXPECT_EQ(Streams().GetGroup(2), 3);
  // 128 * 200 / 255 is 25600 / 255, which whole-number division cuts to 100.
  EXPECT_EQ(Streams().GetVolume(2), 128 * 200 / 255);
  EXPECT_EQ(Streams().Record(2).extra, 1);
  // Channels outside the stream channels are left alone.
  host_->StartVoice(8, "voice\\a.ogg", "Mio", true, 200, 0, 0);
  host_->StartVoice(-1, "voice\\a.ogg", "Mio", true, 200, 0, 0);
}

TEST_F(EngineMessageHostTest, AVoiceIsStoppedAndNotPlayedWhenItShouldNotSound) {
  const struct {
    const char* why;
    bool play, muted, fast;
  } cases[] = {{"play off", false, false, false},
               {"speaker muted", true, true, false},
               {"skipping", true, false, true}};
  for (const auto& c : cases) {
    // A voice that does sound comes first, so that the second call has something to stop.
    host_->StartVoice(2, "voice\\a.ogg", "Mio", true, 255, 0, 0);
    ASSERT_EQ(Streams().GetState(2), 2);
    settings_.ActorMute[3] = c.muted ? 1 : 0;
    script_.FastMode = c.fast;
    host_->StartVoice(2, "voice\\a.ogg", "Mio", c.play, 255, 0, 0);
    EXPECT_NE(Streams().GetState(2), 2) << c.why;
    settings_.ActorMute[3] = 0;
    script_.FastMode = false;
  }
}

TEST_F(EngineMessageHostTest, ANewPageFadesOutTheSpeakersVoicesOnly) {
  ASSERT_TRUE(Streams().Load(0, "bgm\\m.ogg", 3, true, 0));  // music in the same group
  Streams().Play(0, false);
  host_->StartVoice(2, "voice\\a.ogg", "Mio", true, 255, 0, 0);
  host_->StartVoice(4, "voice\\a.ogg", "Ren", true, 255, 0, 0);  // group 31
  host_->FadeOutVoices("Mio");
  EXPECT_EQ(Streams().GetVolume(2), 0) << "faded toward 0";
  EXPECT_EQ(Streams().GetVolume(0), 255) << "not a voice";
  EXPECT_EQ(Streams().GetVolume(4), 255) << "another speaker";
}

TEST_F(EngineMessageHostTest, DrawnCharactersAddToTheAutomaticPlayWait) {
  script_.AutoTimer = 10;
  host_->AddAutoPlayWait(90);
  EXPECT_EQ(script_.AutoTimer, 100);
  // The wait is already 100 here, so a plain sum would overflow; it has to stop at INT32_MAX.
  host_->AddAutoPlayWait(INT32_MAX);
  EXPECT_EQ(script_.AutoTimer, INT32_MAX);
}

}  // namespace
}  // namespace kel

// Sound in headless runs: a generated Ogg file on snd(0) loads, loops at its
// loop point, reports its state texts and the position heard, and is heard in
// the --dump-audio mix at its pitch and level; an effect on dsnd(0) is heard
// alone; a missing file logs the command's message with its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/audio_test_util.h"
#include "fixtures/anim_writer.h"
#include "fixtures/game_run.h"
#include "fixtures/ogg_reader.h"
#include "fixtures/ogg_writer.h"
#include "fixtures/wav_writer.h"
#include "text/cp932.h"

namespace kel::test {
namespace {

using Lines = std::vector<std::string>;

constexpr int kRate = 44100;
constexpr int kTickMs = 25;

// The samples of a --dump-audio file (44100 Hz stereo, 44-byte header).
std::vector<int16_t> ReadMix(const std::filesystem::path& wav) {
  const std::string bytes = ReadFileBytes(wav);
  if (bytes.size() < 44 || bytes.compare(36, 4, "data") != 0) return {};
  std::vector<int16_t> s((bytes.size() - 44) / 2);
  std::memcpy(s.data(), bytes.data() + 44, s.size() * 2);
  return s;
}

// Frames of the mix between two times in seconds.
std::span<const int16_t> Between(const std::vector<int16_t>& mix, double from, double to) {
  return FrameRange(mix, static_cast<size_t>(from * kRate), static_cast<size_t>(to * kRate));
}

// Seconds into the mix of its first sample that is not silent.
double Onset(const std::vector<int16_t>& mix) {
  size_t first = 0;
  while (first < mix.size() && mix[first] == 0) ++first;
  return static_cast<double>(first / 2) / kRate;
}

// Lines that let ticks pass: each ext command yields this tick and the next.
std::string PassTicks(int pairs) {
  return "\\for,i=0,i<" + std::to_string(pairs) + ",i++\n\\scp,ext\n\\s\n\\next\n";
}

// Without Game.dat the volume multipliers start at 0 (silence), as in a game
// whose author set them so.
void WriteGameSettings(const TempDir& game) {
  game.Write("System/etc/Game.dat",
             "MulBGMVolume=256\r\nMulVOICEVolume=256\r\nMulSEVolume=256\r\n");
}

TEST(SoundRun, MusicLoopsReportsItsStateAndIsHeardAtItsPitchAndLevel) {
  TempDir game;
  WriteGameSettings(game);
  // 440 Hz for two seconds, then 880 Hz; the loop point sends playback from
  // 2.0 s back to 0.5 s, so the 880 Hz part is never heard.
  OggSpec song;
  song.seconds = 3.0;
  song.amplitude = 0.5;
  song.signal = [](int, long i) {
    const double t = static_cast<double>(i) / kRate;
    return static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * (t < 2.0 ? 440 : 880) * t));
  };
  song.comments = {LoopComment({"*loop,0,0.5,2.0,-1"})};
  game.Write("bgm/song.ogg", MakeOgg(song));
  OggSpec effect;
  effect.seconds = 0.5;
  effect.freq = 1000;
  effect.amplitude = 0.25;
  game.Write("se/chime.ogg", MakeOgg(effect));

  WriteStartupScript(game,
                     "@@TOP\n"
                     "\\gvar,int,i,pos(2)\n"
                     "\\gvar,str,state(6)\n"
                     "\\scp,snd(1)\n\\gp\n\\cal,state(0)=ResultStr\n"
                     "\\scp,snd(0)\n"
                     "\\l,\"bgm\\song.ogg\"\n\\gp\n\\cal,state(1)=ResultStr\n"
                     "\\p,1\n\\gp\n\\cal,state(2)=ResultStr\n"
                     "\\scp,dsnd(0)\n\\l,\"se\\chime.ogg\"\n\\gp\n\\cal,state(3)=ResultStr\n" +
                         PassTicks(20) + "\\scp,snd(0)\n\\gt\n\\cal,pos(0)=ResultInt\n" +
                         PassTicks(40) +
                         "\\scp,snd(0)\n\\gt\n\\cal,pos(1)=ResultInt\n"
                         "\\gp\n\\cal,state(4)=ResultStr\n"
                         "\\v,128,0\n" +
                         PassTicks(40) + "\\scp,snd(0)\n\\s\n" + PassTicks(40) +
                         "\\scp,dsnd(0)\n\\p\n\\gp\n\\cal,state(5)=ResultStr\n" + PassTicks(40));
  const auto dump = game.path() / "vars.txt";
  const auto wav = game.path() / "mix.wav";
  RunResult r = RunGameHeadless(game, {"--tick-ms", std::to_string(kTickMs), "--dump-vars",
                                       dump.string(), "--dump-audio", wav.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string vars = ReadFileBytes(dump);
  EXPECT_EQ(LinesStartingWith(vars, "g:state"),
            (Lines{"g:state[0]=NoFile", "g:state[1]=Stop", "g:state[2]=LoopPlay", "g:state[3]=Stop",
                   "g:state[4]=LoopPlay", "g:state[5]=Play"}));
  const std::vector<int16_t> mix = ReadMix(wav);
  ASSERT_GT(mix.size(), 2u * 9 * kRate);
  // The stream is heard from the first half of its buffer refilled after the
  // start (one buffer of 0x20000 bytes at most, 0.743 s).
  const double onset = Onset(mix);
  EXPECT_GT(onset, 0.025);
  EXPECT_LT(onset, 0.025 + 0.75);
  // Milliseconds heard: 1025 ms and 3025 ms of the run have passed at the two
  // queries; at the second, playback went from 2.0 s back to 0.5 s once.
  int32_t heard[2] = {};
  for (const std::string& l : LinesStartingWith(vars, "g:pos")) {
    if (l.rfind("g:pos[0]=", 0) == 0) heard[0] = std::stoi(l.substr(9));
    if (l.rfind("g:pos[1]=", 0) == 0) heard[1] = std::stoi(l.substr(9));
  }
  EXPECT_NEAR(heard[0], 1025 - onset * 1000, 5);
  EXPECT_NEAR(heard[1], 500 + (3025 - onset * 1000 - 2000), 5);

  // 440 Hz at the file's level (×254/256, the stream gain at full volume)
  // throughout: the 880 Hz part after the loop point never plays.
  const double full = 0.5 / std::sqrt(2.0) * 254 / 256;
  for (double t = onset + 0.05; t < 3.6; t += 0.1) {
    SCOPED_TRACE(t);
    const auto w = Between(mix, t, t + 0.1);
    EXPECT_NEAR(MeasureFrequency(w, 0), 440, 0.5);
    EXPECT_NEAR(MeasureFrequency(w, 1), 440, 0.5);
    EXPECT_NEAR(Rms(w, 0), full, full * 0.02);
  }
  // Volume 128 halves the gain (127/256), heard within one buffer.
  EXPECT_NEAR(Rms(Between(mix, 4.0, 5.0), 0) / Rms(Between(mix, 1.0, 3.0), 0), 0.5, 0.005);
  // Stopped within one buffer; then the effect alone at 0 dB from 7.025 s.
  EXPECT_EQ(Rms(Between(mix, 5.9, 7.0), 0), 0.0);
  EXPECT_EQ(Rms(Between(mix, 7.0, 7.02), 0), 0.0);
  const auto chime = Between(mix, 7.05, 7.5);
  EXPECT_NEAR(MeasureFrequency(chime, 0), 1000, 1);
  EXPECT_NEAR(Rms(chime, 1), 0.25 / std::sqrt(2.0), 0.25 / std::sqrt(2.0) * 0.02);
  EXPECT_EQ(Rms(Between(mix, 7.6, 9.0), 0), 0.0);
}

TEST(SoundRun, ALoopPointAfterTheWrapFiresOnEveryPassSampleForSample) {
  TempDir game;
  WriteGameSettings(game);
  // A 6 s chirp played looping: from 0.2 s playback jumps to 5.0 s, runs to
  // the end, wraps round to the start and jumps again at 0.2 s, pass after
  // pass. The wraps fall inside fills (one pass is 1.2 s, a fill 0.37 s).
  OggSpec song;
  song.seconds = 6.0;
  song.freq = 300;
  song.freqEnd = 1500;
  song.comments = {LoopComment({"*loop,0,5.0,0.2,-1"})};
  const std::string bytes = MakeOgg(song);
  game.Write("bgm/song.ogg", bytes);
  WriteStartupScript(game, "@@TOP\n\\gvar,int,i\n\\scp,snd(0)\n\\l,\"bgm\\song.ogg\"\n\\p,1\n" + PassTicks(150));
  const auto wav = game.path() / "mix.wav";
  RunResult r = RunGameHeadless(game, {"--tick-ms", std::to_string(kTickMs), "--dump-audio",
                                       wav.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<int16_t> mix = ReadMix(wav);

  // What must be heard: the file's frames [0, 0.2 s) and [5.0 s, 6.0 s) over
  // and over, at the stream gain of full volume (254/256, toward zero).
  const std::vector<int16_t> file = DecodeOgg(bytes);
  ASSERT_EQ(file.size(), 2u * 6 * kRate);
  const size_t trigger = kRate / 5, target = 5 * kRate, end = 6 * kRate;
  std::vector<int16_t> want;
  while (want.size() < mix.size()) {
    for (size_t f = 0; f < end; f = f + 1 == trigger ? target : f + 1) {
      want.push_back(static_cast<int16_t>(254 * file[2 * f] / 256));
      want.push_back(static_cast<int16_t>(254 * file[2 * f + 1] / 256));
    }
  }
  // The stream is heard from a half buffer after the start: find where.
  size_t onset = 0;
  const size_t probe = 2 * 2000;
  while (onset + probe < mix.size() && onset < 2 * kRate &&
         !std::equal(want.begin(), want.begin() + probe, mix.begin() + onset))
    onset += 2;
  ASSERT_LT(onset, 2u * kRate) << "the start of the file is not heard";
  // Four passes and more (0.2 s + 1.0 s each) after the onset, to the last
  // whole half buffer of the run.
  const size_t heard = mix.size() - onset - 2 * 0x8000;
  ASSERT_GT(heard, 2u * kRate * 48 / 10);
  size_t first = 0;
  while (first < heard && mix[onset + first] == want[first]) ++first;
  EXPECT_EQ(first, heard) << "differs at " << (first / 2) / static_cast<double>(kRate)
                          << " s after the onset";
}

TEST(SoundRun, FailedLoadsLogTheCommandsMessageWithTheName) {
  struct Case {
    const char* object;
    const char* file;
    const char* logged;
  } cases[] = {
      {"snd(0)", "bgm\\none.ogg", "[ERROR]:\\l：サウンドデータのロードに失敗：bgm\\none.ogg"},
      {"snd(2)", "bgm\\bad.ogg", "[ERROR]:\\l：サウンドデータのロードに失敗：bgm\\bad.ogg"},
      {"dsnd(0)", "se\\none.ogg", "[ERROR]:\\l:サウンドデータのロードに失敗：se\\none.ogg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir game;
    WriteGameSettings(game);
    game.Write("bgm/bad.ogg", "OggS but nothing more of a stream");
    WriteStartupScript(game, std::string("@@TOP\n\\gvar,int,after\n\\scp,") + c.object +
                                 "\n\\l,\"" + c.file + "\"\n\\cal,after=1\n");
    const auto dump = game.path() / "vars.txt";
    RunResult r = RunGameHeadless(game, {"--frames", "5", "--dump-vars", dump.string()});
    EXPECT_EQ(r.status, 3) << r.err;
    const Lines log = LinesStartingWith(game.Read("ERRORLOG.txt"), "[");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], c.logged);
    EXPECT_EQ(log[1].rfind("[位置]:", 0), 0u) << log[1];
    EXPECT_NE(r.err.find(c.logged), std::string::npos) << r.err;
    // The script stopped at the failed command.
    EXPECT_EQ(LinesStartingWith(ReadFileBytes(dump), "g:after"), Lines{"g:after[0]=0"});
  }
}

TEST(SoundRun, AnAnimationsSoundKeyIsHeardOnceOnItsEffectChannel) {
  // An image layer's animation with a 0.3 s WAV entry and a sound key at
  // 500 ms of its clock: the mix is silent, then the wave at one level for
  // its length, then silent again (once per pass, the layer holding after).
  TempDir game;
  WriteGameSettings(game);
  FixAnim a;
  a.motions = {{"m",
                {{"p", {FixKey{}}},
                 {"snd", {FixKey{}, ControlKey(500, 8, 0), ControlKey(9000, 0)}}}}};
  a.sounds = {{"SndDat0", 0, MakeWav(std::vector<int16_t>(2 * 13230, 8000))}};
  game.Write("chime.b", WriteAbmp10Fixture(a));
  WriteStartupScript(game, "@@TOP\n\\gvar,int,i\n\\gvar,img,a\n\\scp,a\n\\l,\"chime.b\"\n\\e\n" + PassTicks(40));
  const auto wav = game.path() / "mix.wav";
  RunResult r = RunGameHeadless(game, {"--tick-ms", std::to_string(kTickMs), "--dump-audio", wav.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<int16_t> mix = ReadMix(wav);
  ASSERT_GT(mix.size(), 2u * 2 * kRate);
  const double onset = Onset(mix);
  EXPECT_GT(onset, 0.5);
  EXPECT_LT(onset, 0.5 + 0.1);
  const auto heard = Between(mix, onset, onset + 0.29);
  ASSERT_FALSE(heard.empty());
  EXPECT_NE(heard.front(), 0);
  EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [&](int16_t v) { return v == heard.front(); }));
  const auto after = Between(mix, onset + 0.35, 2.0);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t v) { return v == 0; }));
}

TEST(SoundRun, TheDemoPlaysItsLoopingThemeAndItsChime) {
  const std::filesystem::path demo = std::filesystem::path(KEL_BINARY).parent_path() / "demo";
  if (!std::filesystem::is_directory(demo)) GTEST_SKIP() << "the demo is not built";
  TempDir dir;
  const auto wav = dir.path() / "demo.wav";
  // 20 s at 25 ms a tick; the name the demo asks for is left as it is.
  const std::string answers = dir.Write("answers.txt", "TextInput ok\n").string();
  RunResult r = RunKel({"run", "--headless", "--frames", "800", "--tick-ms", "25", "--answers",
                        answers, "--save-dir", (dir.path() / "s").string(), "--dump-audio",
                        wav.string(), demo.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<int16_t> mix = ReadMix(wav);
  ASSERT_EQ(mix.size(), 2u * 20 * kRate);
  // Before the music's first half buffer only the chime sounds.
  EXPECT_GT(Rms(Between(mix, 0.03, 0.4), 0), 0.01);
  // The theme loops every 8 s (from 9.0 s back to 1.0 s of the file) and the
  // effect does not come back: each second sounds as it did 8 s earlier.
  for (int t = 2; t < 10; ++t) {
    SCOPED_TRACE(t);
    const double a = Rms(Between(mix, t, t + 1), 0);
    EXPECT_GT(a, 0.05);
    EXPECT_NEAR(Rms(Between(mix, t + 8, t + 9), 0), a, a * 0.01);
  }
}

}  // namespace
}  // namespace kel::test

// Game and player settings: the two default columns, key bindings, voice
// groups, and the writer that keeps other lines and leaves a ".bak".
#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"
#include "platform/disk_file_system.h"
#include "platform/secret_store.h"
#include "storage/key_value.h"
#include "storage/system_config.h"

namespace kel {
namespace {

using test::TempDir;

MemoryStream Text(std::string_view s) { return MemoryStream(s); }

// The keys in this text differ in case, carry spaces or occur twice, so each lookup below shows
// one matching rule at work.
TEST(KeyValue, LinesKeysAndEndings) {
  KeyValueList kv("// comment\r\nFullScreen=1\r\n fps = 5 \r\nodd line\r\nFULLSCREEN=2\r\n");
  EXPECT_EQ(kv.Get("fullscreen"), "1");  // the first line with the key
  // Spaces around a key are ignored but those of the value are kept, so " fps = 5 " is found as
  // FPS and gives " 5 ". A caller that wants a number has to accept the padding.
  EXPECT_EQ(kv.Get("FPS"), " 5 ");
  EXPECT_FALSE(kv.Get("odd line").has_value());
  // Set changes the first matching line where it stands and drops the later duplicate
  // FULLSCREEN=2. A key that has no line, like New below, is appended with the CRLF ending of the
  // text.
  kv.Set("FullScreen", "0");
  kv.Set("New", "x");
  EXPECT_EQ(kv.Text(), "// comment\r\nFullScreen=0\r\n fps = 5 \r\nodd line\r\nNew=x\r\n");
  kv.Remove("FPS");
  // Left are the comment, FullScreen, the odd line and New. A line without '=' counts as a line
  // although no key finds it.
  EXPECT_EQ(kv.LineCount(), 4u);
  EXPECT_EQ(KeyValueList("a=1\nb=2").Text(), "a=1\nb=2\n");  // LF files stay LF
  EXPECT_EQ(KeyValueList("a=1\rb=2\r").Text(), "a=1\rb=2\r");
  EXPECT_EQ(KeyValueList("").Text(), "");
  // The first '=' alone parts key and value, so later ones stay in the value.
  EXPECT_EQ(KeyValueList("k=a=b").Get("K"), "a=b");
}

TEST(KeyValue, Numbers) {
  // Decimal text has to fit a signed 32-bit number, so 2147483648 is refused. Hex text may fill
  // all 32 bits and wraps, which makes 0xFFFFFFFF equal -1, while 0x100000000 needs a 33rd bit and
  // is refused. Digits followed by other text, or a bare sign or prefix, give no value instead of
  // a partial one.
  struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {{"40", 40},          {" -7 ", -7},       {"0x20000", 0x20000}, {"$FF", 255},
               {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt},
               {"0xFFFFFFFF", -1},  {"0x100000000", std::nullopt},    {"12a", std::nullopt},
               {"", std::nullopt},  {"-", std::nullopt},              {"0x", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseSettingInt(c.text), c.value) << c.text;
  EXPECT_EQ(ParseSettingFlag("True"), true);
  EXPECT_EQ(ParseSettingFlag("false"), false);
  // An unknown word is neither true nor false; the empty result lets a caller tell it from a real
  // "false".
  EXPECT_EQ(ParseSettingFlag("yes"), std::nullopt);
}

TEST(SystemConfig, InitialAndMissingColumns) {
  // The first default column is what a new record holds before anything is read.
  TSystemData initial;
  EXPECT_EQ(initial.MessageSpeed, 10);
  EXPECT_EQ(initial.AutoPlayClickTime, 2000);
  EXPECT_EQ(initial.ThumWidth, 96);
  EXPECT_EQ(initial.GameTitle, "UnTitled");
  EXPECT_EQ(initial.ActorVolume[5], 255);

  TSystemData r;
  // The second column applies once a text is read: a key that the text lacks overwrites what the
  // record held, so MessageSpeed goes from 10 to 20 here.
  ReadPlayerSettings(r, Text("FullScreen=1\r\n"));
  EXPECT_EQ(r.FullScreen, 1);
  EXPECT_EQ(r.MessageSpeed, 20);
  EXPECT_EQ(r.AutoPlayClickTime, 3000);
  EXPECT_EQ(r.Fonts[3].AA, 1);
  EXPECT_EQ(r.ActorVolume[31], 255);
  EXPECT_EQ(r.StreamLength, 0x20000);

  // Reading game settings into the same record follows the same rule: the missing title replaces
  // "UnTitled" with an empty one, and ThumWidth goes from 96 to 128.
  ReadGameSettings(r, Text("ScreenWidth=640\r\n"));
  EXPECT_EQ(r.ScreenWidth, 640);
  EXPECT_EQ(r.GameTitle, "");
  EXPECT_EQ(r.ThumWidth, 128);
  EXPECT_EQ(r.QuickSaveCount, 8);
  EXPECT_TRUE(r.ConfigSoundTab);
  EXPECT_FALSE(r.ConfigStartupSkip);
  EXPECT_EQ(r.MulBGMVolume, 256);
  EXPECT_EQ(r.CodeKey, codec::kDefaultCodeKey);
}

TEST(SystemConfig, GameSettingValues) {
  TSystemData r;
  ReadGameSettings(r, Text("CodeKey=0x12345678\r\nConfigMovie=false\r\nThumHeight=abc\r\n"
                           "GameTitle=\x83\x65\x83\x58\x83\x67\r\n"
                           "key[0]=13,Skip\r\nkey[1]=1,two,three\r\nkey[2]=x,name\r\n"
                           "key[31]= 32 , AUTO // space\r\nkey[3]=7\r\nkey[32]=1,out\r\n"));
  // Only the low 24 bits of the number are kept: 0x12345678 becomes 0x345678.
  EXPECT_EQ(r.CodeKey, 0x345678u);
  EXPECT_FALSE(r.ConfigMovie);
  // "abc" is no number, so the field falls back to a default instead of 0.
  EXPECT_EQ(r.ThumHeight, 96);
  EXPECT_EQ(r.GameTitle, "\x83\x65\x83\x58\x83\x67");
  // A binding is exactly a code and a name, and the name is stored in lower case. Three parts
  // (key[1]), a code that is no number (key[2]) or a missing name (key[3]) leave the slot at code
  // 0.
  EXPECT_EQ(r.Keys[0].code, 13);
  EXPECT_EQ(r.Keys[0].name, "skip");
  EXPECT_EQ(r.Keys[1].code, 0);
  EXPECT_EQ(r.Keys[1].name, "");
  EXPECT_EQ(r.Keys[2].code, 0);
  EXPECT_EQ(r.Keys[3].code, 0);
  // Padding and the trailing // comment are cut before the binding is stored, and the key[32] line
  // after it does not disturb this slot.
  EXPECT_EQ(r.Keys[31].code, 32);
  EXPECT_EQ(r.Keys[31].name, "auto");
  r.BGMVolume = 200;
  r.MulBGMVolume = 128;
  // 200 * 128 / 256 = 100, so the multiplier 256 that a missing key gives leaves the volume as it
  // is.
  EXPECT_EQ(MusicVolume(r), 100);
}

TEST(SystemConfig, VoiceGroups) {
  TSystemData r;
  ReadVoiceGroups(r, Text("act[0]=Alice, Bob\r\nact[1]=carol // old name\r\nact[5]=*\r\n"));
  // Names are stored trimmed and in their own spelling; ignoring case is left to the lookup below.
  EXPECT_EQ(r.VoiceGroups[0], (std::vector<std::string>{"Alice", "Bob"}));
  EXPECT_EQ(VoiceGroupOf(r, "bob"), 0);
  EXPECT_EQ(VoiceGroupOf(r, "CAROL"), 1);
  // The "*" of act[5] takes a name that no group lists.
  EXPECT_EQ(VoiceGroupOf(r, "anyone"), 5);
  TSystemData none;
  // With no groups in the record, a name falls to group 31.
  EXPECT_EQ(VoiceGroupOf(none, "anyone"), 31);
}

// Gives each test its own folder and secret store. dir_ has to stay declared before secrets_:
// members are initialised in declaration order, and the store's path is built from dir_.
class PlayerFileTest : public ::testing::Test {
 protected:
  PlayerFileTest() : secrets_(platform::MakeFileSecretStore(dir_.path() / "keys" / "secrets")) {}
  std::filesystem::path File() const { return dir_.path() / "config.txt"; }
  TempDir dir_;
  platform::DiskFileSystem disk_;
  std::unique_ptr<platform::SecretStore> secrets_;
};

TEST_F(PlayerFileTest, SaveKeepsOtherLinesAndLeavesBak) {
  const std::string old = "MyOwnKey=keep me\r\nFullScreen=1\r\nActorVolume[3]=100\r\n"
                          "// a comment line\r\nActorMute[4]=1\r\n";
  dir_.Write("config.txt", old);
  TSystemData r;
  LoadPlayerSettings(disk_, r, File(), secrets_.get());
  EXPECT_EQ(r.FullScreen, 1);
  EXPECT_EQ(r.ActorVolume[3], 100);
  EXPECT_EQ(r.ActorMute[4], 1);
  r.FullScreen = 0;
  // 255 and the 0 below are the defaults for an actor, so saving has to remove their old lines
  // instead of rewriting them. ActorVolume[7] is not at its default and had no line, so it gains
  // one.
  r.ActorVolume[3] = 255;
  r.ActorMute[4] = 0;
  r.ActorVolume[7] = 10;
  r.TCPProxyHost = "";
  ASSERT_TRUE(SavePlayerSettings(disk_, r, File(), secrets_.get()));
  EXPECT_EQ(dir_.Read("config.txt.bak"), old);
  std::string now = dir_.Read("config.txt");
  // Searching backwards from position 0 can match only at the start, so this checks how the file
  // begins: kept and changed lines hold their old order, and removed ones leave no gap.
  EXPECT_EQ(now.rfind("MyOwnKey=keep me\r\nFullScreen=0\r\n// a comment line\r\n", 0), 0u) << now;
  EXPECT_EQ(now.find("ActorVolume[3]"), std::string::npos);
  EXPECT_EQ(now.find("ActorMute[4]"), std::string::npos);
  EXPECT_NE(now.find("ActorVolume[7]=10\r\n"), std::string::npos);
  EXPECT_NE(now.find("TCPProxyHost=none\r\n"), std::string::npos);
  EXPECT_NE(now.find("Font[7].Name=none\r\n"), std::string::npos);
  EXPECT_NE(now.find("MessageSpeed=20\r\n"), std::string::npos);  // read as missing: 20

  TSystemData back;
  LoadPlayerSettings(disk_, back, File(), secrets_.get());
  // An empty text is written as "none" and has to come back empty, not as the word.
  EXPECT_EQ(back.TCPProxyHost, "");
  EXPECT_EQ(back.ActorVolume[7], 10);
  EXPECT_EQ(back.ActorVolume[3], 255);
  EXPECT_EQ(back.MessageSpeed, 20);
}

TEST_F(PlayerFileTest, AllDefaultVoicesWriteNoActorLines) {
  TSystemData r;
  ASSERT_TRUE(SavePlayerSettings(disk_, r, File(), secrets_.get()));
  EXPECT_FALSE(dir_.Exists("config.txt.bak"));
  std::string now = dir_.Read("config.txt");
  EXPECT_EQ(now.find("Actor"), std::string::npos);
  // No file at all leaves the record as it was.
  TSystemData untouched;
  // 3 is neither the initial 10 nor the 20 of a missing key, so applying either column would show.
  untouched.MessageSpeed = 3;
  LoadPlayerSettings(disk_, untouched, dir_.path() / "missing.txt", secrets_.get());
  EXPECT_EQ(untouched.MessageSpeed, 3);
}

TEST_F(PlayerFileTest, ProxyPasswordNeverInTheClear) {
  TSystemData r;
  r.TCPPassWord = "hunter2";
  r.TCPUserName = "me";
  ASSERT_TRUE(SavePlayerSettings(disk_, r, File(), secrets_.get()));
  std::string now = dir_.Read("config.txt");
  EXPECT_EQ(now.find("hunter2"), std::string::npos);
  EXPECT_NE(now.find("TCPPassWord=" + std::string(kSecretMarker)), std::string::npos);
  EXPECT_EQ(dir_.Read("keys/secrets").find("hunter2"), std::string::npos);
  TSystemData back;
  // The file holds just the marker, so loading has to fetch the password from the same store that
  // the save used.
  LoadPlayerSettings(disk_, back, File(), secrets_.get());
  EXPECT_EQ(back.TCPPassWord, "hunter2");
  EXPECT_EQ(back.TCPUserName, "me");

  // A plain value of an older file is still read, and moved to the store on save.
  dir_.Write("config.txt", "TCPPassWord=plain old\r\n");
  TSystemData legacy;
  LoadPlayerSettings(disk_, legacy, File(), secrets_.get());
  EXPECT_EQ(legacy.TCPPassWord, "plain old");
  ASSERT_TRUE(SavePlayerSettings(disk_, legacy, File(), secrets_.get()));
  EXPECT_EQ(dir_.Read("config.txt").find("plain old"), std::string::npos);
  TSystemData again;
  LoadPlayerSettings(disk_, again, File(), secrets_.get());
  EXPECT_EQ(again.TCPPassWord, "plain old");

  // Clearing the password removes it from the store.
  again.TCPPassWord.clear();
  ASSERT_TRUE(SavePlayerSettings(disk_, again, File(), secrets_.get()));
  EXPECT_NE(dir_.Read("config.txt").find("TCPPassWord=none"), std::string::npos);
  // The store's entry is named after the absolute, normalised path of the settings file. The test
  // has to build the name in the same way, or the lookup would come back empty whether or not the
  // entry was removed.
  std::filesystem::path id = std::filesystem::absolute(File()).lexically_normal();
  EXPECT_FALSE(secrets_->Lookup("TCPPassWord:" + id.string()).has_value());
}

TEST_F(PlayerFileTest, ThePasswordMovedToTheStoreLeavesNoCopyInTheBak) {
  // The .bak of the save that moves a plain password to the store is the old
  // file without its password line; other old files are copied as they were.
  const std::string plain = "FullScreen=1\r\nTCPPassWord=plain old\r\nMyKey=x\r\n";
  const std::string marker = "FullScreen=1\r\nTCPPassWord=" + std::string(kSecretMarker) + "\r\n";
  struct Case {
    std::string old;
    const char* password;  // the record's when saving
    std::string bak;
  } cases[] = {
      {plain, "plain old", "FullScreen=1\r\nMyKey=x\r\n"},
      {plain, "", "FullScreen=1\r\nMyKey=x\r\n"},  // cleared by the player
      {marker, "new one", marker},
      {"TCPPassWord=none\r\n", "", "TCPPassWord=none\r\n"},
  };
  // The cases share one folder and one store, so each save also has to cope with the entry its
  // predecessor left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old + " / " + c.password);
    dir_.Write("config.txt", c.old);
    TSystemData r;
    // The record is filled by hand and never loaded, so the save has to find the plain password
    // line in the old file by itself.
    r.TCPPassWord = c.password;
    ASSERT_TRUE(SavePlayerSettings(disk_, r, File(), secrets_.get()));
    EXPECT_EQ(dir_.Read("config.txt.bak"), c.bak);
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path())) {
      // The store's own folder is left out; all other files, the .bak and any leftover included,
      // are searched.
      if (!e.is_regular_file() || e.path().parent_path().filename() == "keys") continue;
      EXPECT_EQ(dir_.Read(e.path().lexically_relative(dir_.path()).string()).find("plain old"),
                std::string::npos)
          << e.path();
    }
    TSystemData back;
    LoadPlayerSettings(disk_, back, File(), secrets_.get());
    EXPECT_EQ(back.TCPPassWord, c.password);
  }
}

TEST_F(PlayerFileTest, UnwritableFileReportsFailure) {
  TSystemData r;
  // The parent folders do not exist, and the save returns false.
  EXPECT_FALSE(SavePlayerSettings(disk_, r, dir_.path() / "no" / "folder" / "config.txt",
                                  secrets_.get()));
}

}  // namespace
}  // namespace kel

/*
 * Checks how the message table turns lines of text into keys and values, what its lookups give
 * back when a key has no text, and how it loads from a game folder. Each test builds its own
 * tables, so no state passes between them.
 */
#include "shell/message_table.h"

#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"
#include "platform/disk_file_system.h"

namespace kel {
namespace {

using test::Sj;

TEST(MessageTable, KeysIgnoreCaseAndTheFirstLineWins) {
  MessageTable t;
  // Lines may end in \r\n or \n, and the last needs no line end. Spaces around " RESET_Text "
  // don't count as part of the key.
  t.Load(
      Sj("EXIT_Text=終了しますか？\r\n"
         "exit_text=second\r\n"
         " RESET_Text =a=b\n"
         "no equals sign\n"
         "=empty key\n"
         "EMPTY=\n"
         "LAST=表示"));
  EXPECT_EQ(t.Get("EXIT_TEXT"), Sj("終了しますか？"));
  EXPECT_EQ(t.Get("RESET_Text"), "a=b");  // the first '=' splits
  // Get gives "" for an empty text and for a missing key alike; only Has tells them apart.
  EXPECT_TRUE(t.Has("empty"));
  EXPECT_EQ(t.Get("EMPTY"), "");
  EXPECT_EQ(t.Get("LAST"), Sj("表示"));
  EXPECT_EQ(t.Get("missing"), "");
  EXPECT_FALSE(t.Has(""));
}

TEST(MessageTable, FatalKeysSayWhatHappenedWithoutATable) {
  MessageTable none;
  for (std::string_view key :
       {msg::kFilePackError, msg::kEngineSetupError, msg::kDirectDrawError,
        msg::kSaveDirectoryError, msg::kBackBufferResetError, msg::kCrcCheckError}) {
    EXPECT_EQ(none.Get(key), "") << key;
    EXPECT_FALSE(none.GetOrBuiltIn(key).empty()) << key;
    // Other keys come back as their own name, so a non-empty result alone would not prove a
    // built-in text.
    EXPECT_NE(none.GetOrBuiltIn(key), std::string(key)) << key;
  }
  EXPECT_EQ(none.GetOrBuiltIn(msg::kFilePackError),
            Sj("ゲームデータ（GameData）を開けませんでした。"));
  // The game's own text comes first; other keys have no built-in text.
  MessageTable t;
  t.Load("FILEPACKERROR_Text=mine\n");
  EXPECT_EQ(t.GetOrBuiltIn(msg::kFilePackError), "mine");
  EXPECT_EQ(t.GetOrBuiltIn("EXIT_Text"), "EXIT_Text");
}

TEST(MessageTable, LoadsTheLooseFileOfTheGameFolder) {
  test::TempDir dir;
  platform::DiskFileSystem disk;
  MessageTable t;
  EXPECT_FALSE(t.LoadFromGameFolder(disk, dir.path()));
  EXPECT_FALSE(t.loaded());
  dir.Write("gamedata/system/message.dat", "OK=Okay\r\n");
  ASSERT_TRUE(t.LoadFromGameFolder(disk, dir.path()));
  EXPECT_EQ(t.Get("ok"), "Okay");
}

}  // namespace
}  // namespace kel

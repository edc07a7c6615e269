// The backlog's record store.
#include <gtest/gtest.h>

#include "platform/false_warnings.h"
#include "script/log_data.h"
#include "storage/record_io.h"
#include "storage/system_config.h"
#include "text/cp932.h"

namespace kel {
namespace {

std::string Sj(const char* utf8) { return text::Utf8ToCp932(utf8); }

TEST(LogData, TheNewestEntryIsAgeZeroAndThe257thOverwritesTheOldest) {
  TKelLogData log;
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
  for (int i = 0; i < 257; ++i)
    log.AddLogEntry("m" + std::to_string(i), "s" + std::to_string(i), 100, 1, 2, "v.ogg");
  KEL_GCC12_FALSE_WARNING_END
  EXPECT_EQ(log.Count(), 256);
  // The index moves on by one with each add and wraps at 256, so add 257 went to slot 0 and the
  // next would go to slot 1.
  EXPECT_EQ(log.WriteIndex(), 1);
  EXPECT_EQ(log.Text(0), "m256");
  EXPECT_EQ(log.Speaker(0), "s256");
  // Age 255 counts back from the write index: 1 - 1 - 255 = -255, which wraps to slot 1, where
  // "m1" still stands.
  EXPECT_EQ(log.Text(255), "m1") << "m0 was overwritten";
  EXPECT_EQ(log.Text(256), "") << "a missing entry reads as empty";
  EXPECT_EQ(log.Volume(-1), 255);
  EXPECT_EQ(log.SilenceThreshold(0), 1);
  EXPECT_EQ(log.VoiceStart(0), 2);
  log.ClearLog();
  EXPECT_EQ(log.Count(), 0);
  EXPECT_EQ(log.WriteIndex(), 1) << "the write index keeps its value";
  log.AddLogEntry("", "x", 1, 0, 0, "");
  EXPECT_EQ(log.Count(), 0) << "an empty text is never stored";
}

TEST(LogData, TrailingNewlineTagsAreCut) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"abc[n]", "abc"},
      {"abc[n][np,50][N]", "abc"},
      {"abc[n]def", "abc[n]def"},
      {"abc[c,$ff]", "abc[c,$ff]"},
      {"[n]", ""},
      {"]", "]"},
      {Sj("あー") + "[n]", Sj("あー")},   // "ー" ends in 0x5B, which is no bracket
      {Sj("ソ]"), Sj("ソ]")},
  };
  // Tags are cut from the end for as long as the text still ends in one, in either case and with
  // parameters, so "abc[n][np,50][N]" loses three. In "abc[n]def" the tag is not last and stays.
  for (const auto& c : cases) EXPECT_EQ(WithoutTrailingNewlines(c.in), c.out) << c.in;
  TKelLogData log;
  // The check for an empty text comes before the cut: "[n]" is not empty when it arrives, so it
  // takes an entry although nothing of it is left.
  log.AddLogEntry("[n]", "", 255, 0, 0, "");
  EXPECT_EQ(log.Count(), 1) << "stored, as an empty text";
  EXPECT_EQ(log.Text(0), "");
}

TEST(LogData, PlainTextResolvesTheTags) {
  const struct {
    std::string in, out;
  } cases[] = {
      {Sj("[rb,漢字,かんじ]です"), Sj("漢字です")},
      {Sj("[c,$ffff0000]赤[c]い"), Sj("赤い")},
      {"[pc,Title][n]x", "titlex"},  // parts come from the lower-cased tag
      {Sj("[lim,2,あいうえ]お"), Sj("あいお")},
      {"a[w,100]b[unknown", "ab[unknown"},
  };
  // A ruby tag leaves its base text, a colour tag leaves nothing, and "[lim,2,あいうえ]" leaves the
  // first two characters, あい. A tag that is never closed drops the rest of the text.
  for (const auto& c : cases) {
    TKelLogData log;
    log.AddLogEntry(c.in, "", 255, 0, 0, "");
    EXPECT_EQ(log.PlainText(0), c.out) << text::Cp932ToUtf8(c.in);
  }
}

TEST(LogData, SpeakersFindTheirVoiceGroups) {
  TSystemData settings;
  settings.VoiceGroups[3] = {"Mio", "Ren"};
  settings.VoiceGroups[5] = {"*"};
  TKelLogData log(&settings);
  // Names match without regard to case. A name in no group falls to the group holding "*", here 5,
  // and without settings the answer is 31.
  EXPECT_EQ(log.SpeakerIndex("ren"), 3);
  EXPECT_EQ(log.SpeakerIndex("nobody"), 5);
  TKelLogData alone;
  EXPECT_EQ(alone.SpeakerIndex("Mio"), 31);
}

TEST(LogData, TheSavedRecordComesBackAndADamagedOneIsRefused) {
  TKelLogData log;
  // 300 adds wrap the ring, leaving the write index at 300 - 256 = 44 and entries 44 to 299
  // stored, so the saved record does not start at its oldest entry.
  for (int i = 0; i < 300; ++i)
    log.AddLogEntry(Sj("台詞") + std::to_string(i), "Mio", i % 256, i, 2 * i, "v.ogg");
  MemoryStream saved;
  RecordWriter out(saved);
  log.SaveToStream(out);
  saved.Seek(0);
  TKelLogData back;
  RecordReader in(saved);
  ASSERT_TRUE(back.LoadFromStream(in));
  EXPECT_EQ(saved.Position(), saved.Size());
  EXPECT_EQ(back.Count(), 256);
  EXPECT_EQ(back.WriteIndex(), log.WriteIndex());
  for (int age : {0, 1, 100, 255}) {
    EXPECT_EQ(back.Text(age), log.Text(age));
    EXPECT_EQ(back.Volume(age), log.Volume(age));
    EXPECT_EQ(back.VoiceStart(age), log.VoiceStart(age));
  }
  const struct {
    const char* name;
    size_t cut;
    int32_t count, index;
  } damaged[] = {{"cut short", saved.Size() - 1, 256, 44},
                 {"count past 256", saved.Size(), 257, 44},
                 {"negative index", saved.Size(), 3, -1}};
  for (const auto& d : damaged) {
    MemoryStream s(std::string_view(saved.View()).substr(0, d.cut));
    // Count and index lead the record, so these writes replace them in the copy. The "cut short"
    // case writes back the true 256 and 44, which leaves the lost last byte as its one defect.
    s.WriteLE(d.count);
    s.WriteLE(d.index);
    s.Seek(0);
    TKelLogData x;
    // An entry from before the load shows that a refused record leaves the log empty, with neither
    // old nor half-read entries.
    x.AddLogEntry("kept?", "", 255, 0, 0, "");
    RecordReader damaged_in(s);
    EXPECT_FALSE(x.LoadFromStream(damaged_in)) << d.name;
    EXPECT_EQ(x.Count(), 0) << d.name;
  }
}

}  // namespace
}  // namespace kel

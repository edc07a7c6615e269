#include "script/label_log.h"

#include <gtest/gtest.h>

#include "text/cp932.h"

namespace kel {
namespace {

using text::operator""_sj;

TEST(LabelLog, CountsRiseUnlessForced) {
  TLabelLog log;
  EXPECT_EQ(log.GetCount("a"), -1);
  EXPECT_TRUE(log.SetCount("a", 5, false));
  EXPECT_FALSE(log.SetCount("a", 5, false));  // not above the stored value
  EXPECT_FALSE(log.SetCount("A", 3, false));
  EXPECT_EQ(log.GetCount("a"), 5);
  EXPECT_TRUE(log.SetCount("a", 6, false));
  EXPECT_TRUE(log.SetCount("a", 2, true));
  EXPECT_EQ(log.GetCount("A"), 2);
  MemoryStream image;
  ASSERT_TRUE(log.SaveToStream(image));
  TLabelLog copy;
  image.Seek(0);
  ASSERT_TRUE(copy.LoadFromStream(image));
  EXPECT_EQ(copy.GetCount("a"), 2);
  copy.ClearCounts();
  EXPECT_EQ(copy.GetCount("a"), -1);
}

TEST(LabelLog, FileViewsCountWatchedNamesOutsideSystem) {
  TLabelLog log;
  ViewFilterList filters;
  AddViewFilter(filters, "CG\\");
  const struct {
    const char* name;
    int32_t count;
  } loads[] = {
      {"cg\\a.png", 1},          {"CG\\A.PNG", 2},        {"bg\\a.png", -1},
      {"system\\cg\\x.png", -1}, {"event\\cg\\y.png", 1},
  };
  for (const auto& l : loads) {
    CountFileView(log, filters, l.name);
    EXPECT_EQ(log.GetCount(text::LowerAscii(l.name)), l.count) << l.name;
  }
  log.SetCount("cg\\a.png", kMaxViewCount, true);
  CountFileView(log, filters, "cg\\a.png");
  EXPECT_EQ(log.GetCount("cg\\a.png"), kMaxViewCount);
  RemoveViewFilter(filters, "CG\\");  // compared exactly: the entry is lower-cased
  CountFileView(log, filters, "cg\\b.png");
  EXPECT_EQ(log.GetCount("cg\\b.png"), 1);
  RemoveViewFilter(filters, "cg\\");
  CountFileView(log, filters, "cg\\c.png");
  EXPECT_EQ(log.GetCount("cg\\c.png"), -1);
}

// Fault: a fragment cut to 15 bytes is never cut inside a double-byte
// character; an entry matches only on character boundaries.
TEST(LabelLog, WatchEntriesAreCutOnCharacterBoundaries) {
  ViewFilterList filters;
  const std::string kana = "ア"_sj;  // two bytes
  AddViewFilter(filters, std::string(14, 'a') + kana);
  EXPECT_EQ(filters[0], std::string(14, 'a'));
  AddViewFilter(filters, std::string(13, 'b') + kana + "c");
  EXPECT_EQ(filters[1], std::string(13, 'b') + kana);
  AddViewFilter(filters, "");
  EXPECT_EQ(filters[2], "");
  for (int i = 2; i < kViewFilterCount + 5; ++i)
    AddViewFilter(filters, "x");  // the rest are ignored
  EXPECT_EQ(filters[kViewFilterCount - 1], "x");

  // "Ｂ" is 0x82 0x61: its second byte is "a", which a watch "a" must not match.
  const std::string wide = "Ｂ"_sj;
  ASSERT_EQ(wide[1], 'a');
  TLabelLog log;
  ViewFilterList one;
  AddViewFilter(one, "a");
  CountFileView(log, one, "ev\\" + wide + ".png");
  EXPECT_EQ(log.GetCount("ev\\" + wide + ".png"), -1);
  CountFileView(log, one, "ev\\" + wide + "a.png");
  EXPECT_EQ(log.GetCount("ev\\" + wide + "a.png"), 1);
}

}  // namespace
}  // namespace kel

// The system object's commands built so far: the requests it leaves for the
// shell and the four texts stored with every save.
#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"
#include "objects/objects_fixture.h"

namespace kel {
namespace {

using test::Sj;

TEST(SystemCommands, RequestsForTheShell) {
  test::ObjectScript o;
  o.Run("\\scp,sys");
  struct Case {
    const char* command;
    int request;
  } cases[] = {{"\\e", 1},         {"\\h", 4},          {"\\l", 10},         {"\\s", 9},
               {"\\m", 3},         {"\\qs", 12},        {"\\ql", 13},        {"\\c", 11},
               {"\\c,\"VOLUME\"", 15}, {"\\c,\"voice\"", 16}, {"\\c,\"other\"", 11}};
  for (const Case& c : cases) {
    o.script.Request = 0;
    o.Run(c.command);
    EXPECT_EQ(o.script.Request, c.request) << c.command;
  }
  EXPECT_TRUE(o.Messages().empty());
}

TEST(SystemCommands, SaveTextsLoseTheirBracketedParts) {
  test::ObjectScript o;
  o.Run("\\scp,sys");
  // ー is 81 5B: its second byte is no bracket.
  o.Run(Sj(R"(\n,"第一章[r]ー始まり","[n]","","閉じ]ない後")"));
  EXPECT_EQ(o.script.SaveTexts[0], Sj("第一章ー始まり"));
  EXPECT_EQ(o.script.SaveTexts[1], "");
  EXPECT_EQ(o.script.SaveTexts[2], "");
  EXPECT_EQ(o.script.SaveTexts[3], Sj("閉じ"));  // an unbalanced "]" drops the rest
  o.Run(R"(\n,"a")");
  EXPECT_EQ(o.script.SaveTexts[0], "a");
  EXPECT_EQ(o.script.SaveTexts[1], "");
}

}  // namespace
}  // namespace kel

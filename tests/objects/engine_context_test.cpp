// Two engines in one process share nothing: each has its own file lookup,
// search folders, error log and random table.
#include <gtest/gtest.h>

#include "objects/objects_fixture.h"

namespace kel {
namespace {

TEST(EngineContext, TwoEnginesSideBySideShareNothing) {
  test::TempDir gameA, gameB;
  gameA.Write("a.txt", "k=1\n");
  gameB.Write("a.txt", "k=2\n");
  test::ObjectScript a({}, gameA.path()), b({}, gameB.path());
  for (test::ObjectScript* s : {&a, &b})
    s->RunAll({"\\gvar,file,f", "\\scp,f", "\\l,\"a.txt\"", "\\g,\"k\""});
  EXPECT_EQ(a.ResultInt(), 1);
  EXPECT_EQ(b.ResultInt(), 2);

  a.RunAll({"\\scp,math", "\\rnd,1000", "\\rnd,1000"});
  b.RunAll({"\\scp,math", "\\rnd,1000"});
  EXPECT_EQ(b.ResultInt(), 906);  // entry 1: b's cursor did not move with a's
  EXPECT_EQ(a.context.random.Cursor(), 2);
  EXPECT_EQ(b.context.random.Cursor(), 1);

  a.RunAll({"\\scp,path", "\\a,\"bg\\\""});
  EXPECT_EQ(a.storage.files.SearchFolders()[0], "bg\\");
  EXPECT_EQ(b.storage.files.SearchFolders()[0], "");

  a.Run("\\nosuch");
  EXPECT_TRUE(a.script.ErrorFlag());
  EXPECT_FALSE(b.script.ErrorFlag());
  EXPECT_FALSE(a.Messages().empty());
  EXPECT_EQ(b.Messages(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kel

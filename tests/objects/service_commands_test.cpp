// The rep and path objects on the reader's replacement table and the file
// lookup's search folders.
#include <gtest/gtest.h>

#include "objects/objects_fixture.h"
#include "storage/game_files.h"
#include "text/cp932.h"

namespace kel {
namespace {

using text::operator""_sj;

TEST(ReplaceCommands, DriveTheReadersTable) {
  test::ObjectScript s;
  const TKelReader& r = s.script.Reader();
  s.RunAll({"\\scp,rep", "\\a,\"ab\",\"1\",0", "\\a, \"abc\" ,\"2\",1+1", "\\a,\"AB\",\"3\",0"});
  EXPECT_EQ(s.Messages(), std::vector<std::string>{});
  EXPECT_EQ(r.Replacement(0).Search, "abc");  // longest first
  EXPECT_EQ(r.Replacement(0).Mode, 2);
  EXPECT_EQ(r.Replacement(1).Search, "AB");  // an equal search (any case) is overwritten
  EXPECT_EQ(r.Replacement(1).Replacement, "3");
  s.Run("\\s,63,\"x\",\"y\",256+4");
  EXPECT_EQ(r.Replacement(63).Search, "x");
  EXPECT_EQ(r.Replacement(63).Mode, 4);  // a mode is one byte
  s.Run("\\d,\"abc\"");
  EXPECT_EQ(r.Replacement(0).Search, "AB");
  s.Run("\\lk,1");
  EXPECT_FALSE(r.ReplaceEnabled());
  s.Run("\\lk,0");
  EXPECT_TRUE(r.ReplaceEnabled());
  // Fault: prefixes keep at most 127 bytes, never half a character.
  const std::string kana = "ア"_sj;
  s.Run("\\et,\"" + std::string(126, 'p') + kana + "\"");
  EXPECT_EQ(r.TextLinePrefix(), std::string(126, 'p'));
  s.Run("\\nt,\"" + kana + "\"");
  EXPECT_EQ(r.EmptyLinePrefix(), kana);
  s.RunAll({"\\lk,1", "\\i"});
  EXPECT_TRUE(r.ReplaceEnabled());
  EXPECT_EQ(r.Replacement(0).Search, "");
  EXPECT_EQ(r.TextLinePrefix(), "");
  EXPECT_EQ(s.Messages(), std::vector<std::string>{});
}

TEST(PathCommands, DriveTheSearchFolders) {
  test::ObjectScript s;
  s.RunAll({"\\scp,path", "\\a,\"cg\\\"", "\\a,\"bg\\\"", "\\a,\"CG\\\"", "\\s,5,\"ev\\\"",
            "\\d,\"BG\\\"", "\\d,\"root\""});
  EXPECT_EQ(s.Messages(), std::vector<std::string>{});
  const auto& f = s.storage.files.SearchFolders();
  EXPECT_EQ(f[0], "CG\\");  // the folder present in another case keeps its slot
  EXPECT_EQ(f[1], "");
  EXPECT_EQ(f[5], "ev\\");
  EXPECT_EQ(f[15], "root");
  s.Run("\\i");
  EXPECT_EQ(s.storage.files.SearchFolders()[0], "");
  EXPECT_EQ(s.storage.files.SearchFolders()[15], "root");
}

}  // namespace
}  // namespace kel

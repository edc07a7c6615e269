// Member names from disk names, and the disk paths members unpack to.
#include <gtest/gtest.h>

#include "tools/member_names.h"

namespace kel::tools {
namespace {

TEST(MemberNames, FromDiskNames) {
  struct {
    std::filesystem::path rel;
    std::optional<std::string> member;
  } cases[] = {
      {"Startup.s", "startup.s"},
      {"System/etc/Game.dat", "system\\etc\\game.dat"},
      {"背景/空.PNG", "\x94\x77\x8C\x69\\\x8B\xF3.png"},
      {"\x83\x41.TXT", "\x83\x41.txt"},  // not UTF-8: the CP932 bytes as they are
      {"emoji-\xF0\x9F\x98\x80.txt", std::nullopt},  // no CP932 form
  };
  for (const auto& c : cases) EXPECT_EQ(MemberNameOf(c.rel), c.member) << c.rel;
}

TEST(MemberNames, UnpackPathsStayInside) {
  EXPECT_EQ(DiskPathOf("system\\etc\\game.dat"), std::filesystem::path("system/etc/game.dat"));
  EXPECT_EQ(DiskPathOf("\x94\x77\x8C\x69\\a"), std::filesystem::path("背景/a"));
  for (std::string bad : {"", "..\\evil.txt", "a\\..\\..\\x", "\\abs", "a\\\\b", "c:\\x",
                          "a/../../x", "/etc/passwd", ".", "a\\.\\b", "trailing\\"})
    EXPECT_FALSE(DiskPathOf(bad).has_value()) << bad;
  EXPECT_FALSE(DiskPathOf(std::string("a\0b", 3)).has_value());
  // After a lead byte too: a NUL would cut the name short (two members onto
  // one file) and a "/" would start a folder.
  for (std::string bad : {std::string("a\x81\0b", 4), std::string("a\x81\0c", 4),
                          std::string("\x81/..\\..\\x"), std::string("\x81/etc"),
                          std::string("\x81:x")})
    EXPECT_FALSE(DiskPathOf(bad).has_value()) << bad;
  // A second byte 0x5C is part of its character, not a separator.
  EXPECT_EQ(DiskPathOf("\x95\x5C.txt"), std::filesystem::path("表.txt"));
}

}  // namespace
}  // namespace kel::tools

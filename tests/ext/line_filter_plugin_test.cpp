// The line filter plug-in: found in the game's DLL folder, loaded from its
// absolute path, and kept from cutting lines or leaving its buffer open.
#include "ext/line_filter_plugin.h"

#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"
#include "platform/disk_file_system.h"

namespace kel::ext {
namespace {

using test::ReadFileBytes;
using test::TempDir;

struct PluginGame {
  explicit PluginGame(const char* plugin = KEL_TEST_LINE_FILTER,
                      std::string_view name = "DLL/SCRREP.so") {
    game.Write(name, ReadFileBytes(plugin));
  }
  std::unique_ptr<TScriptReplaceDLL> Load(bool allowed = true) {
    return LoadLineFilterPlugin(disk, game.path(), allowed,
                                [this](const std::string& line) { log.push_back(line); });
  }
  platform::DiskFileSystem disk;
  TempDir game;
  std::vector<std::string> log;
};

TEST(LineFilterPlugin, FilterIsLoadedFromTheGameFolderAndSaysSo) {
  PluginGame g(KEL_TEST_LINE_FILTER, "dll/ScrRep.so");  // names ignore case
  auto filter = g.Load();
  ASSERT_TRUE(filter);
  ASSERT_EQ(g.log.size(), 1u);
  EXPECT_EQ(g.log[0], "line filter: plug-in loaded from " + filter->ModulePath());
  EXPECT_EQ(filter->ModulePath(), (g.game.path() / "dll" / "ScrRep.so").string());
  // "ア" is 83 41: its second byte is no letter to the filter.
  EXPECT_EQ(filter->Replace("\\cal,s=\"abc\x83\x41z\""), "\\cal,s=\"ABC\x83\x41Z\"");
  EXPECT_EQ(filter->Replace(""), "");
}

TEST(LineFilterPlugin, LongLinesPassUnfilteredAndTheBufferIsAlwaysEnded) {
  PluginGame g;
  auto filter = g.Load();
  ASSERT_TRUE(filter);
  g.log.clear();
  const std::string fits = "\"" + std::string(TScriptReplaceDLL::kBufferSize - 2, 'a');
  EXPECT_EQ(filter->Replace(fits), "\"" + std::string(fits.size() - 1, 'A'));
  const std::string tooLong = "\"" + std::string(1999, 'a');
  EXPECT_EQ(filter->Replace(tooLong), tooLong);
  EXPECT_EQ(filter->Replace(tooLong + "b"), tooLong + "b");
  ASSERT_EQ(g.log.size(), 1u);  // said once
  EXPECT_NE(g.log[0].find("2000 bytes"), std::string::npos) << g.log[0];
  // A filter that fills the whole buffer: the last byte is still the end.
  EXPECT_EQ(filter->Replace("FILL"), std::string(TScriptReplaceDLL::kBufferSize - 1, 'x'));
  // A zero byte would end the line for the filter: such a line is left alone.
  const std::string withZero("ab\0cd", 5);
  EXPECT_EQ(filter->Replace(withZero), withZero);
}

TEST(LineFilterPlugin, AbsentRefusedOrBrokenPluginsGiveNoFilter) {
  {
    TempDir empty;
    platform::DiskFileSystem disk;
    std::vector<std::string> log;
    EXPECT_FALSE(LoadLineFilterPlugin(disk, empty.path(), true,
                                      [&](const std::string& l) { log.push_back(l); }));
    EXPECT_TRUE(log.empty());  // no plug-in: nothing to say
  }
  {
    PluginGame g;
    EXPECT_FALSE(g.Load(false));
    ASSERT_EQ(g.log.size(), 1u);
    EXPECT_NE(g.log[0].find("refused"), std::string::npos) << g.log[0];
  }
  {
    PluginGame g(KEL_TEST_NO_FUNCTION_PLUGIN);
    EXPECT_FALSE(g.Load());
    ASSERT_EQ(g.log.size(), 1u);
    EXPECT_NE(g.log[0].find("no function SRReplace"), std::string::npos) << g.log[0];
  }
  {
    TempDir game;
    game.Write("DLL/SCRREP.so", "not a library");
    platform::DiskFileSystem disk;
    std::vector<std::string> log;
    EXPECT_FALSE(LoadLineFilterPlugin(disk, game.path(), true,
                                      [&](const std::string& l) { log.push_back(l); }));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("not loaded"), std::string::npos) << log[0];
  }
}

TEST(LineFilterPlugin, OnlyAbsolutePathsAreLoaded) {
  TScriptReplaceDLL filter;
  std::string why;
  EXPECT_FALSE(filter.Load("SCRREP.so", &why));
  EXPECT_EQ(why, "not an absolute path: SCRREP.so");
  EXPECT_FALSE(filter.Loaded());
  EXPECT_TRUE(filter.Load(KEL_TEST_LINE_FILTER, &why)) << why;
  EXPECT_FALSE(filter.Load(KEL_TEST_LINE_FILTER, &why));  // loaded once only
  EXPECT_NE(why.find("already loaded"), std::string::npos);
}

}  // namespace
}  // namespace kel::ext

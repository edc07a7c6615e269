// The line filter plug-in in a headless run: loaded from the game's DLL
// folder and said on standard error, refused by `--no-plugins` and by the
// player's setting "UsePlugins=0".
#include <gtest/gtest.h>

#include "fixtures/game_run.h"

namespace kel::test {
namespace {

TEST(PluginsRun, LineFilterRewritesLinesUnlessRefused) {
  TempDir game;
  game.Write("DLL/SCRREP.so", ReadFileBytes(KEL_TEST_LINE_FILTER));
  WriteStartupScript(game, "@@TOP\n\\gvar,str,s\n\\cal,s=\"abc\"\n");
  const std::string vars = (game.path() / "vars.txt").string();
  struct Case {
    std::vector<std::string> options;
    const char* config;  // GameData/System/config.txt, or null
    const char* s;
    const char* said;  // on standard error
  };
  const std::vector<Case> cases = {
      {{}, nullptr, "ABC", "kel: line filter: plug-in loaded from "},
      {{"--no-plugins"}, nullptr, "abc", "(plug-ins are switched off)"},
      {{}, "UsePlugins=0\r\n", "abc", "(plug-ins are switched off)"},
  };
  for (const auto& c : cases) {
    if (c.config) game.Write("GameData/System/config.txt", c.config);
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--dump-vars", vars});
    RunResult r = RunGameHeadless(game, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(LinesStartingWith(game.Read("vars.txt"), "g:s["),
              std::vector<std::string>{std::string("g:s[0]=") + c.s});
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace kel::test

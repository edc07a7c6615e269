// Crash safety of everything a run writes: a game that saves a slot over and
// over (each save also writes the system data file and its copy) is killed
// with SIGKILL at random moments, some of them while it writes the player's
// settings on its way out. After every kill each file the run writes is
// either the previous whole version or the new whole one, never a part.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "fixtures/game_run.h"
#include "fixtures/temp_dir.h"
#include "storage/codec_constants.h"
#include "storage/save_data.h"
#include "storage/system_data_file.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The keys of a settings file, and whether its last line is ended.
std::set<std::string> KeysOf(const std::string& text, bool& ended) {
  std::set<std::string> keys;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) keys.insert(line.substr(0, eq));
    pos = end + 1;
  }
  ended = !text.empty() && text.back() == '\n';
  return keys;
}

bool SlotIsWhole(const std::string& bytes) {
  MemoryStream in(bytes);
  TKelSaveData slot(codec::kDefaultCodeKey);
  return slot.LoadFromStream(in, true, true, true);
}

bool SystemDataIsWhole(const std::string& bytes) {
  SystemDataImage image;
  return DecodeSystemData({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                          codec::kDefaultCodeKey, image);
}

bool HasTemporaries(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
  return false;
}

TEST(SaveCrash, AKillAtAnyMomentLeavesEveryFileWhole) {
  TempDir game;
  WriteStartupScript(game,
                     "@@TOP\n\\gvar,int,n\n\\svar,int,count\n\\scp,sdat\n\\s,\"running.dat\"\n"
                     "\\scp,dat\n@@loop\n\\cal,n=n+1\n\\cal,count=count+1\n\\s,\"slot.svd\"\n"
                     "\\jmp,@@loop\n");
  game.Write("GameData/System/Message.Dat", "APPCLOSE_Text=close?\r\n");
  const std::vector<std::string> args = {"run", "--headless", "--loose-scripts",
                                         game.path().string()};
  const fs::path running = game.path() / "SaveData" / "running.dat";
  auto waitUntilRunning = [&] {
    const auto start = Clock::now();
    while (!fs::exists(running) && Clock::now() - start < std::chrono::seconds(60))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };

  // A run ended by SIGTERM writes the settings whole: their keys are the
  // measure of a whole settings file.
  RunResult r = RunKelWhile(args, [&](int pid) {
    waitUntilRunning();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGTERM);
  });
  ASSERT_EQ(r.status, 0) << r.err;
  bool ended = false;
  const std::set<std::string> keys = KeysOf(game.Read("GameData/System/config.txt"), ended);
  ASSERT_GT(keys.size(), 20u);
  ASSERT_TRUE(ended);
  ASSERT_TRUE(SlotIsWhole(game.Read("SaveData/slot.svd")));

  std::mt19937 random(20261225);
  int caughtWriting = 0;
  for (int kill = 0; kill < 100; ++kill) {
    SCOPED_TRACE(testing::Message() << "kill " << kill);
    fs::remove(running);
    // Half the kills fall among the saves, half on the way out after a
    // SIGTERM, when the settings, the system data and its copy are written.
    const bool closing = kill % 2 == 1;
    const int firstWait = std::uniform_int_distribution<int>(0, 40)(random);
    const int secondWait = std::uniform_int_distribution<int>(0, 30)(random);
    RunKelWhile(args, [&](int pid) {
      waitUntilRunning();
      std::this_thread::sleep_for(std::chrono::milliseconds(firstWait));
      if (closing) {
        ::kill(pid, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(secondWait));
      }
      ::kill(pid, SIGKILL);
    });
    if (HasTemporaries(game.path() / "SaveData") ||
        HasTemporaries(game.path() / "GameData" / "System"))
      ++caughtWriting;
    EXPECT_TRUE(SlotIsWhole(game.Read("SaveData/slot.svd")));
    for (const char* name : {"SaveData/SystemData.dat", "SaveData/SystemData.dat.bak"})
      EXPECT_TRUE(SystemDataIsWhole(game.Read(name))) << name;
    // The settings' copy is there from the second write of the settings on.
    for (const char* name : {"GameData/System/config.txt", "GameData/System/config.txt.bak"}) {
      if (!game.Exists(name)) continue;
      EXPECT_EQ(KeysOf(game.Read(name), ended), keys) << name;
      EXPECT_TRUE(ended) << name;
    }
    if (testing::Test::HasFailure()) break;
  }
  // The kills did land inside writes (a temporary file was left behind).
  EXPECT_GT(caughtWriting, 0);
}

}  // namespace
}  // namespace kel::test

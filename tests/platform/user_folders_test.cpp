#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kel::platform {
namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserFolders, TheDataFolderOfAGameIsNamedByItsPath) {
  EnvVar data("XDG_DATA_HOME", "/data");
  EXPECT_EQ(UserDataFolder(), "/data/kel");
  // The name lasts from run to run (saves may live there): the folder's name
  // and the low half of the FNV-1a hash of its canonical path.
  EXPECT_EQ(UserGameFolder("/nonexistent/kel-test/Game"), "/data/kel/Game-9c35b032");
  EXPECT_EQ(UserGameFolder("/nonexistent/other/Game"), "/data/kel/Game-04e954d1");
  EXPECT_EQ(FolderPathHash("/nonexistent/kel-test/Game"), 0x241b8ce99c35b032u);
  {
    EnvVar noData("XDG_DATA_HOME", "relative/ignored");
    EnvVar home("HOME", "/home/player");
    EXPECT_EQ(UserDataFolder(), "/home/player/.local/share/kel");
    EnvVar noHome("HOME", nullptr);
    EXPECT_EQ(UserDataFolder(), "");
    EXPECT_EQ(UserGameFolder("/nonexistent/kel-test/Game"), "");
  }
}

}  // namespace
}  // namespace kel::platform

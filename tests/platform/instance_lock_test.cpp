/*
 * Checks that one InstanceLock at a time can hold a game folder, and that the hold ends with
 * Release or with the death of the holding process. The first test uses several locks within one
 * process, the second a forked child that is killed while holding.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/temp_dir.h"

namespace kel::platform {
namespace {

using Result = InstanceLock::Result;

TEST(InstanceLock, OneHolderPerGameFolder) {
  test::TempDir tmp;
  const auto runtime = tmp.path() / "run";
  std::filesystem::create_directories(runtime);
  std::filesystem::create_directories(tmp.path() / "game" / "sub");
  InstanceLock first, second, other;
  std::string error;
  ASSERT_EQ(first.Acquire(tmp.path() / "game", &error, runtime), Result::kAcquired) << error;
  // The same folder by another spelling is the same game.
  EXPECT_EQ(second.Acquire(tmp.path() / "game" / "sub" / "..", &error, runtime),
            Result::kHeldElsewhere);
  // A folder inside a held one counts as a game of its own.
  EXPECT_EQ(other.Acquire(tmp.path() / "game" / "sub", &error, runtime), Result::kAcquired);
  first.Release();
  EXPECT_EQ(second.Acquire(tmp.path() / "game", &error, runtime), Result::kAcquired);
}

TEST(InstanceLock, TheKernelFreesTheLockOfAProcessThatDied) {
  test::TempDir tmp;
  const auto runtime = tmp.path();
  // The child writes to this pipe after its Acquire; without that signal the parent could get the
  // lock first.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    InstanceLock lock;
    std::string error;
    char ok = lock.Acquire(tmp.path(), &error, runtime) == Result::kAcquired ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    ::pause();  // killed below, without any chance to clean up
    // Should pause return, the child must not run on into the parent's tests.
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  InstanceLock mine;
  std::string error;
  EXPECT_EQ(mine.Acquire(tmp.path(), &error, runtime), Result::kHeldElsewhere);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // waitpid has confirmed the child's end by now, so this attempt does not race with its death.
  EXPECT_EQ(mine.Acquire(tmp.path(), &error, runtime), Result::kAcquired);
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace kel::platform

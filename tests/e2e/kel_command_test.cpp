/*
 * Passes kel an option it does not know and expects exit status 1.
 */
#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"

namespace kel::test {
namespace {

TEST(KelCommand, BadArgumentsExitWithUsageStatus) {
  RunResult r = RunKel({"--no-such-option"});
  EXPECT_EQ(r.status, 1) << r.err;
}

}  // namespace
}  // namespace kel::test

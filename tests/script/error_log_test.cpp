// The error log: a line quotes at most a few hundred bytes, cut on a
// character boundary with a mark, in the file, in memory and for the
// listener alike; without a folder nothing is written.
#include "script/error_log.h"

#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"
#include "platform/disk_file_system.h"
#include "text/cp932.h"

namespace kel {
namespace {

TEST(ErrorLog, LongLinesAreCutOnACharacterBoundaryWithAMark) {
  const std::string a = text::Utf8ToCp932("あ");  // two bytes
  const std::string mark(ErrorLog::kCutMark);
  const size_t max = ErrorLog::kMaxLineBytes;
  struct {
    const char* what;
    std::string line, kept;
  } cases[] = {
      {"at the bound", std::string(max, 'x'), std::string(max, 'x')},
      {"one byte over", std::string(max + 1, 'x'), std::string(max - mark.size(), 'x') + mark},
      {"a character across the cut", std::string(max - 3, 'x') + a + a,
       std::string(max - 3, 'x') + mark},
      {"megabytes", std::string(size_t{1} << 20, 'y'), std::string(max - mark.size(), 'y') + mark},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    platform::DiskFileSystem disk;
    ErrorLog log(&disk);
    log.SetFolder(dir.path());
    std::string heard;
    log.SetListener([&](const std::string& l) { heard = l; });
    log.WriteLine(c.line);
    EXPECT_EQ(log.Lines().back(), c.kept) << c.what;
    EXPECT_EQ(heard, c.kept) << c.what;
    EXPECT_EQ(dir.Read("ERRORLOG.txt"), c.kept + "\r\n") << c.what;
    EXPECT_LE(c.kept.size(), max) << c.what;
  }
}

TEST(ErrorLog, WithoutAFolderNothingIsWritten) {
  test::TempDir dir;
  platform::DiskFileSystem disk;
  ErrorLog log(&disk);
  log.Report("boom");
  EXPECT_TRUE(log.Flag());
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"[ERROR]:boom"});
  EXPECT_TRUE(log.Path().empty());
  log.SetFolder(dir.path());
  log.Report("again");
  EXPECT_EQ(dir.Read("ERRORLOG.txt"), "[ERROR]:again\r\n");
}

}  // namespace
}  // namespace kel

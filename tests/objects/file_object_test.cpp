// The file object's text: its lines are held within the bound of text files,
// counted as the lines take memory, not as the file's size.
#include "objects/file_io.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/disk_file_system.h"
#include "storage/archive.h"
#include "storage/storage_context.h"
#include "text/split.h"

namespace kel {
namespace {

// A file of line breaks alone is small but makes a line record per byte
// (before, 8 MiB of them held 313 MB, and the 64 MiB the size bound lets
// through about 2.3 GB): it is refused, and the object keeps what it had.
TEST(FileObject, TextWhoseLinesWouldPassTheBoundIsRefused) {
  platform::DiskFileSystem disk;
  StorageContext storage(disk);
  std::string breaks;
  while (breaks.size() * (1 + text::kLineRecordBytes) <= kMaxTextFileBytes) breaks += '\n';
  auto files = std::make_unique<MemoryArchive>();
  files->Add("breaks.txt", breaks);
  files->Add("a.txt", "k=1\n");
  files->Add("fits.txt", breaks.substr(0, breaks.size() - 64));
  storage.files.MountArchive(0, std::move(files));
  TFileIOLib f;
  ASSERT_TRUE(f.Load(storage.files, "a.txt"));
  EXPECT_FALSE(f.Load(storage.files, "breaks.txt"));
  EXPECT_EQ(f.Lines(), std::vector<std::string>{"k=1"});
  EXPECT_EQ(f.FileName(), "a.txt");
  ASSERT_TRUE(f.Load(storage.files, "fits.txt"));
  EXPECT_EQ(f.Lines().size(), breaks.size() - 64);
}

}  // namespace
}  // namespace kel

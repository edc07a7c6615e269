// The per-user secret file: only its owner may read it, and it holds no
// secret in the clear.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fixtures/temp_dir.h"
#include "platform/secret_store.h"

namespace kel::platform {
namespace {

TEST(SecretStore, FileStoreKeepsSecretsPrivate) {
  test::TempDir dir;
  auto file = dir.path() / "kel" / "secrets";
  auto store = MakeFileSecretStore(file);
  EXPECT_FALSE(store->Lookup("a").has_value());
  ASSERT_TRUE(store->Store("a", "pass word\nwith line"));
  ASSERT_TRUE(store->Store("\x83\x41id", "\x82\xa0"));
  ASSERT_TRUE(store->Store("a", "second"));
  EXPECT_EQ(store->Lookup("a"), "second");
  EXPECT_EQ(store->Lookup("\x83\x41id"), "\x82\xa0");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(test::ReadFileBytes(file).find("second"), std::string::npos);
  // Another store on the same file sees the same secrets.
  EXPECT_EQ(MakeFileSecretStore(file)->Lookup("a"), "second");
  EXPECT_TRUE(store->Erase("a"));
  EXPECT_FALSE(store->Lookup("a").has_value());
  EXPECT_TRUE(store->Erase("never stored"));
}

}  // namespace
}  // namespace kel::platform

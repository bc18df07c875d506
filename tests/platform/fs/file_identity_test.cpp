// A file's identity tells its states apart without reading it; a file is read only while it
// is the one an identity was taken of.
#include "platform/fs/file_identity.h"

#include <filesystem>

#include "tests/platform/fs/fs_fixture.h"

namespace kq::fs {
namespace {

using FileIdentityTest = FileSystemTest;

TEST_F(FileIdentityTest, OnlyAnOrdinaryFileHasOne) {
  Write("a", "content");
  MakeFolder("folder");
  ASSERT_EQ(::symlink(Path("a").c_str(), Path("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const std::optional<FileIdentity> a = IdentityOf(Path("a"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->size, 7u);
  EXPECT_EQ(IdentityOf(Path("a")), a);
  for (const char* none : {"missing", "folder", "link", "fifo"}) EXPECT_FALSE(IdentityOf(Path(none))) << none;
}

TEST_F(FileIdentityTest, ReadOnlyWhileItIsTheFileOfTheIdentity) {
  Write("a", "content");
  const FileIdentity a = *IdentityOf(Path("a"));
  EXPECT_EQ(ReadFileIfUnchanged(Path("a"), a), "content");

  // Replaced by a file of the same content, it is another file.
  Write("b", "content");
  std::filesystem::rename(Path("b"), Path("a"));
  EXPECT_EQ(ReadFileIfUnchanged(Path("a"), a), std::nullopt);

  const FileIdentity replaced = *IdentityOf(Path("a"));
  std::ofstream(Path("a"), std::ios::app) << "!";
  EXPECT_EQ(ReadFileIfUnchanged(Path("a"), replaced), std::nullopt);

  ASSERT_EQ(::symlink(Path("a").c_str(), Path("link").c_str()), 0);
  EXPECT_EQ(ReadFileIfUnchanged(Path("link"), *IdentityOf(Path("a"))), std::nullopt);  // not through a link
  EXPECT_EQ(ReadFileIfUnchanged(Path("missing"), a), std::nullopt);
}

}  // namespace
}  // namespace kq::fs

/*
 * Exercises the file layer, apart from the pattern table, on real files in the private folder that
 * FileSystemTest makes for each test. A test prepares that folder with the fixture's helpers,
 * calls an operation and then looks at the folder again, so a failure is judged by the error
 * raised and often also by what is left on disk. EXPECT_FS_ERROR ties a failure to its number and
 * to the path at fault. Lock may be impossible on some systems, and the test then ends as skipped,
 * so checks that need no lock come before it.
 */
#include "platform/fs/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/basic/runtime_error.h"
#include "tests/platform/fs/fs_fixture.h"

namespace kq::fs {
namespace {

TEST(MatchesPatternTest, WildcardTable) {
  const struct {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"abc", "a*c", true},          {"abc", "a?c", true},         {"ac", "a?c", false},
      {"abc", "*", true},            {"", "*", true},              {"a", "", false},
      {"abc", "ABC", true},          {"X.XLS", "*.xls", true},     {"x.xlsx", "*.xls", false},
      {"x.xls.bak", "*.xls", false}, {"中文.xls", "??.xls", true}, {"中文.xls", "?.xls", false},
      {"aXbXc", "*X*c", true},       {"abcabd", "*abd", true},     {"abcab", "*abd", false},
      {"考勤月报表_日报.xls", "考勤月报表*.xls", true},
      {"考勤月报表.xls", "考勤月报表*.xls", true},
      {"统计表.xls", "考勤月报表*.xls", false},
      {"Att_日报.XLS", "att_*.xls", true},
      {"a*b", "a*b", true},          {"ab", "a**b", true},         {"ａ.xls", "A.xls", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST_F(FileSystemTest, ListFilesMatchesOrdinaryFilesIgnoringCaseSortedByName) {
  for (const char* name : {"b.xls", "A.XLS", "c.txt", "考勤月报表_日报.xls", "x.xlsx", "考勤月报表.xls"})
    Write(name, "x");
  MakeFolder("d.xls");
  // The link's target is relative, so it is resolved from the link's own folder, not from the
  // working folder.
  ASSERT_EQ(::symlink("b.xls", Path("link.xls").c_str()), 0);     // to a file: listed
  ASSERT_EQ(::symlink("d.xls", Path("dirlink.xls").c_str()), 0);  // to a folder: not listed

  // "." sorts before "_", which puts 考勤月报表.xls ahead of 考勤月报表_日报.xls. x.xlsx is absent because the
  // pattern has to cover the whole name.
  EXPECT_EQ(ListFiles(Path("*.xls")),
            (Names{"A.XLS", "b.xls", "link.xls", "考勤月报表.xls", "考勤月报表_日报.xls"}));
  EXPECT_EQ(ListFiles(Path("考勤月报表*.xls")), (Names{"考勤月报表.xls", "考勤月报表_日报.xls"}));
  EXPECT_EQ(ListFiles(Path("?.xls")), (Names{"A.XLS", "b.xls"}));
  EXPECT_EQ(ListFiles(Path("B.XLS")), (Names{"b.xls"})) << "a plain name matches like a pattern";
  EXPECT_EQ(ListFiles(Path("*.doc")), Names{});
  EXPECT_EQ(ListFiles(Path("missing/*.xls")), Names{});
  // Six written files and link.xls make 7; the folder d.xls and the link to it are left out.
  EXPECT_EQ(ListFiles(Path("*")).size(), 7u);
  EXPECT_EQ(ListFiles(Path("")), ListFiles(Path("*"))) << "a folder alone lists all its files";
  EXPECT_EQ(ListFiles(Path("d.xls")), Names{}) << "a folder is not a file";
}

TEST_F(FileSystemTest, ListFilesKeepsThePathAsFormed) {
  MakeFolder("Model");
  // bin has to exist, because the system enters it before ".." leads out again.
  MakeFolder("bin");
  Write("Model/t.xls", "x");
  EXPECT_EQ(ListFiles(Path("bin/../Model/*.xls")), (Names{"t.xls"}));
  EXPECT_EQ(ListFiles(dir_ + "//Model/*.XLS"), (Names{"t.xls"}));
}

TEST_F(FileSystemTest, ListFilesWithoutFolderListsTheWorkingFolder) {
  Write("here.xls", "x");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  const Names names = ListFiles("*.XLS");
  const Names none = ListFiles("");
  // The working folder belongs to the whole process, so it is restored before the results are
  // judged and before TearDown removes dir_.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(names, (Names{"here.xls"}));
  EXPECT_EQ(none, Names{}) << "an empty pattern names no folder and no file";
}

TEST_F(FileSystemTest, RenameMovesTheFile) {
  Write("Att_日报.xls", "template");
  Rename(Path("Att_日报.xls"), Path("考勤月报表_日报.xls"));
  EXPECT_FALSE(Exists(Path("Att_日报.xls")));
  EXPECT_EQ(Read("考勤月报表_日报.xls"), "template");
  Write("a.xls", "a");
  Rename(Path("a.xls"), Path("A.XLS"));  // letter case only
  // The search ignores case but returns the name as stored, so this proves the new spelling and
  // that one file remains.
  EXPECT_EQ(ListFiles(Path("a.xls")), (Names{"A.XLS"}));
}

// The path named tells which side is at fault: the target when it already exists (58) or its
// folder is missing (76), the source when it is missing (53) or may not be moved (75).
TEST_F(FileSystemTest, RenameFailures) {
  Write("from.xls", "from");
  Write("to.xls", "to");
  EXPECT_FS_ERROR(Rename(Path("from.xls"), Path("to.xls")), 58, Path("to.xls"));
  EXPECT_EQ(Read("from.xls"), "from");
  EXPECT_EQ(Read("to.xls"), "to") << "an existing target is never replaced";
  EXPECT_FS_ERROR(Rename(Path("none.xls"), Path("new.xls")), 53, Path("none.xls"));
  EXPECT_FS_ERROR(Rename(Path("from.xls"), Path("nofolder/x.xls")), 76, Path("nofolder/x.xls"));
  EXPECT_EQ(Read("from.xls"), "from");
  MakeFolder("locked");
  Write("locked/in.xls", "in");
  if (!Lock("locked")) GTEST_SKIP() << "cannot make a folder unchangeable here";
  EXPECT_FS_ERROR(Rename(Path("locked/in.xls"), Path("locked/out.xls")), 75, Path("locked/in.xls"));
}

TEST_F(FileSystemTest, DeleteRemovesOneFile) {
  Write("a.xls", "a");
  Write("b.xls", "b");
  Delete(Path("a.xls"));
  EXPECT_FALSE(Exists(Path("a.xls")));
  EXPECT_TRUE(Exists(Path("b.xls")));
}

TEST_F(FileSystemTest, DeleteFailures) {
  EXPECT_FS_ERROR(Delete(Path("none.xls")), 53, Path("none.xls"));
  MakeFolder("folder");
  // A folder gives the same number as a missing file, and it stays in place.
  EXPECT_FS_ERROR(Delete(Path("folder")), 53, Path("folder"));
  EXPECT_TRUE(IsFolder(Path("folder")));
  Write("folder/kept.xls", "kept");
  if (!Lock("folder")) GTEST_SKIP() << "cannot make a folder unchangeable here";
  EXPECT_FS_ERROR(Delete(Path("folder/kept.xls")), 70, Path("folder/kept.xls"));
  EXPECT_EQ(Read("folder/kept.xls"), "kept");
}

TEST_F(FileSystemTest, DeleteDeniedOnAnUnchangeableFile) {
  Write("kept.xls", "kept");
  if (!Lock("kept.xls")) GTEST_SKIP() << "cannot make a file unchangeable here";
  // Deleting depends on the rights of the folder, so Lock's fallback to mode 0555 on the file
  // would not stop it. As root, Lock succeeds only through the immutable mark, which does.
  if (geteuid() != 0) GTEST_SKIP() << "a read-only file in a writable folder may be deleted";
  EXPECT_FS_ERROR(Delete(Path("kept.xls")), 70, Path("kept.xls"));
  EXPECT_EQ(Read("kept.xls"), "kept");
}

TEST_F(FileSystemTest, CreateFolderAndItsFailures) {
  CreateFolder(Path("Excel"));
  EXPECT_TRUE(IsFolder(Path("Excel")));
  CreateFolder(Path("Excel/sub/"));  // a closing "/" is allowed
  EXPECT_TRUE(IsFolder(Path("Excel/sub")));
  // A taken name gives 75 whether a folder or a file holds it; 76 means that the parent is missing
  // or is itself a file.
  EXPECT_FS_ERROR(CreateFolder(Path("Excel")), 75, Path("Excel"));
  Write("file", "x");
  EXPECT_FS_ERROR(CreateFolder(Path("file")), 75, Path("file"));
  EXPECT_FS_ERROR(CreateFolder(Path("none/child")), 76, Path("none/child"));
  EXPECT_FS_ERROR(CreateFolder(Path("file/child")), 76, Path("file/child"));
  MakeFolder("locked");
  if (!Lock("locked")) GTEST_SKIP() << "cannot make a folder unchangeable here";
  EXPECT_FS_ERROR(CreateFolder(Path("locked/child")), 75, Path("locked/child"));
}

TEST_F(FileSystemTest, CopyFileCopiesAndReplaces) {
  std::string content(300000, '\0');
  // The bytes run through 0 to 250 and repeat every 251, zeros included. A copy that stopped at a
  // zero byte would show, and so would a lost block of 4096, which shifts the sequence by 80
  // places.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
  Write("model.xls", content);
  CopyFile(Path("model.xls"), Path("out.xls"));
  EXPECT_EQ(Read("out.xls"), content);
  Write("old.xls", "an older, longer output that must be replaced completely");
  CopyFile(Path("model.xls"), Path("old.xls"));
  EXPECT_EQ(Read("old.xls"), content);
  EXPECT_EQ(Read("model.xls"), content);
  EXPECT_EQ(ListFiles(Path(".*")), Names{}) << "no temporary file is left behind";
}

// A copy is a file of its own: it takes the permissions a new file gets, or those of the
// file it replaces, and never the source's, which may be private or a link to another's.
TEST_F(FileSystemTest, CopyFileGivesTheCopyNormalPermissions) {
  // The mask can be read only by setting another, so it is cleared here and put back at once. With
  // a mask of 022 a new file gets 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  Write("private.xls", "model");
  ASSERT_EQ(::chmod(Path("private.xls").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(Path("private.xls").c_str(), Path("model.xls").c_str()), 0);
  struct stat st;
  const struct {
    const char* from;
    const char* to;
  } cases[] = {{"private.xls", "copy.xls"}, {"model.xls", "linked-copy.xls"}};
  for (const auto& c : cases) {
    CopyFile(Path(c.from), Path(c.to));
    // lstat examines the name itself; stat would follow a link and report the file behind it.
    ASSERT_EQ(::lstat(Path(c.to).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.to;
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << c.from;
  }
  Write("kept.xls", "old");
  ASSERT_EQ(::chmod(Path("kept.xls").c_str(), 0640), 0);
  CopyFile(Path("private.xls"), Path("kept.xls"));
  ASSERT_EQ(::stat(Path("kept.xls").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "a replaced file keeps its own permissions";
}

// Names in the output folder are predictable; a link planted under one must not carry the
// copy anywhere else. The link itself is replaced, whether it points at nothing, at a file
// or at the source.
TEST_F(FileSystemTest, CopyFileReplacesALinkAtTheTargetInsteadOfFollowingIt) {
  Write("model.xls", "model");
  MakeFolder("elsewhere");
  Write("elsewhere/victim", "someone else's");
  // Nothing exists at elsewhere/planted, so a copy that followed this link would create it, and
  // the listing of elsewhere below would show it.
  ASSERT_EQ(::symlink(Path("elsewhere/planted").c_str(), Path("dangling.xls").c_str()), 0);
  ASSERT_EQ(::symlink(Path("elsewhere/victim").c_str(), Path("existing.xls").c_str()), 0);
  // Writing through this link would truncate the source while it is being copied. A link to the
  // source is replaced, whereas another spelling of the source's own path is refused with 70 in
  // CopyFileFailures.
  ASSERT_EQ(::symlink(Path("model.xls").c_str(), Path("self.xls").c_str()), 0);
  for (const char* to : {"dangling.xls", "existing.xls", "self.xls"}) {
    CopyFile(Path("model.xls"), Path(to));
    struct stat st;
    ASSERT_EQ(::lstat(Path(to).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << to << " is still a link";
    EXPECT_EQ(Read(to), "model") << to;
  }
  EXPECT_EQ(FolderListing(Path("elsewhere")), Names{"victim"});
  EXPECT_EQ(Read("elsewhere/victim"), "someone else's");
  EXPECT_EQ(Read("model.xls"), "model");
}

TEST_F(FileSystemTest, CopyFileFailures) {
  Write("model.xls", "model");
  EXPECT_FS_ERROR(CopyFile(Path("none.xls"), Path("out.xls")), 53, Path("none.xls"));
  MakeFolder("folder");
  EXPECT_FS_ERROR(CopyFile(Path("folder"), Path("out.xls")), 53, Path("folder"));
  EXPECT_FS_ERROR(CopyFile(Path("model.xls"), Path("nofolder/out.xls")), 76,
                  Path("nofolder/out.xls"));
  EXPECT_FS_ERROR(CopyFile(Path("model.xls"), Path("folder")), 70, Path("folder"));
  // Onto itself, also by another spelling of the path: the file must survive whole.
  EXPECT_FS_ERROR(CopyFile(Path("model.xls"), Path("folder/../model.xls")), 70,
                  Path("folder/../model.xls"));
  EXPECT_EQ(Read("model.xls"), "model");
  EXPECT_FALSE(Exists(Path("out.xls")));
}

TEST_F(FileSystemTest, CopyFileDeniedLeavesTheTargetAsItWas) {
  Write("model.xls", "model");
  Write("out.xls", "earlier");
  if (!Lock("out.xls")) GTEST_SKIP() << "cannot make a file unchangeable here";
  // When Lock could only set mode 0555, the folder is still writable and a rename over out.xls
  // would succeed, yet the copy has to refuse.
  EXPECT_FS_ERROR(CopyFile(Path("model.xls"), Path("out.xls")), 70, Path("out.xls"));
  EXPECT_EQ(Read("out.xls"), "earlier");

  MakeFolder("locked");
  if (!Lock("locked")) GTEST_SKIP() << "cannot make a folder unchangeable here";
  // A locked folder gives 70 for a copy, while Rename and CreateFolder report 75 for it.
  EXPECT_FS_ERROR(CopyFile(Path("model.xls"), Path("locked/out.xls")), 70, Path("locked/out.xls"));
  EXPECT_FALSE(Exists(Path("locked/out.xls")));
}

TEST_F(FileSystemTest, ExistsForFilesAndFolders) {
  Write("f.xls", "x");
  MakeFolder("Model");
  EXPECT_TRUE(Exists(Path("f.xls")));
  EXPECT_TRUE(Exists(Path("Model")));
  EXPECT_TRUE(Exists(Path("Model/")));
  EXPECT_TRUE(Exists(Path("Model/../f.xls")));
  EXPECT_FALSE(Exists(Path("none")));
  // A path that leads through an ordinary file is simply absent; no error is raised.
  EXPECT_FALSE(Exists(Path("f.xls/x")));
  EXPECT_TRUE(IsFile(Path("f.xls")));
  EXPECT_FALSE(IsFile(Path("Model")));
  EXPECT_TRUE(IsFolder(Path("Model")));
  EXPECT_FALSE(IsFolder(Path("f.xls")));
}

}  // namespace
}  // namespace kq::fs

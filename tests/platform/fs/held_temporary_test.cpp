#include "platform/fs/held_temporary.h"

#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/fs/atomic_write.h"
#include "tests/platform/fs/fs_fixture.h"

namespace kq::fs {
namespace {

using HeldTemporaryTest = FileSystemTest;

TEST_F(HeldTemporaryTest, IsHiddenBesideItsTargetAndGoesWithIt) {
  std::string path;
  {
    HeldTemporary held(Path("考勤月报表_20240131093005_25.xls"));
    path = held.Path();
    EXPECT_EQ(path.rfind(Path(".考勤月报表_20240131093005_25.xls.tmp-"), 0), 0u) << path;
    EXPECT_EQ(path.size(), Path(".考勤月报表_20240131093005_25.xls.tmp-").size() + 8);
    EXPECT_EQ(FolderListing(dir_).size(), 1u);
    EXPECT_GE(held.Fd(), 0);
    EXPECT_EQ(::write(held.Fd(), "x", 1), 1);
  }
  EXPECT_TRUE(FolderListing(dir_).empty());
  EXPECT_FS_ERROR(HeldTemporary(Path("none/a.xls")), 76, Path("none/a.xls"));
}

// What a killed run left is removed by the next; what a running one holds stays, however
// long it has been there; other hidden files and other reports' temporaries are not touched.
TEST_F(HeldTemporaryTest, OnlyTemporariesWhoseHolderHasGoneAreRemoved) {
  int pipes[2];
  ASSERT_EQ(::pipe(pipes), 0);
  auto start = [&](const std::string& target, bool dies) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      new HeldTemporary(target);  // never destroyed, as in a process that is killed
      (void)!::write(pipes[1], "x", 1);
      if (dies) ::_exit(0);
      for (;;) ::pause();
    }
    char c;
    EXPECT_EQ(::read(pipes[0], &c, 1), 1);
    return pid;
  };
  const pid_t dead = start(Path("考勤月报表_1_2.xls"), true);
  const pid_t running = start(Path("考勤月报表_3_4.xls"), false);
  const pid_t otherReport = start(Path("考勤汇总表_5_6.xls"), true);
  ::waitpid(dead, nullptr, 0);
  ::waitpid(otherReport, nullptr, 0);
  Write(".考勤月报表_notes", "a hidden file of the user's");
  Write(".考勤月报表_x.xls.tmp-short", "not ours: the suffix is too short");
  ASSERT_EQ(FolderListing(dir_).size(), 5u);

  RemoveAbandonedTemporaries(dir_, "考勤月报表");
  Names left = FolderListing(dir_);
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ(left[0], ".考勤月报表_3_4.xls.tmp-" + left[0].substr(left[0].size() - 8));
  EXPECT_EQ(left[1], ".考勤月报表_notes");
  EXPECT_EQ(left[2], ".考勤月报表_x.xls.tmp-short");
  EXPECT_EQ(left[3].rfind(".考勤汇总表_5_6.xls.tmp-", 0), 0u);

  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
  RemoveAbandonedTemporaries(dir_, "");
  EXPECT_EQ(FolderListing(dir_), (Names{".考勤月报表_notes", ".考勤月报表_x.xls.tmp-short"}));
  ::close(pipes[0]);
  ::close(pipes[1]);
}

// A write killed half way leaves its temporary; the next write of the same file takes it
// away, and a link kept where the file is named is replaced only when asked.
TEST_F(HeldTemporaryTest, TheNextWriteOfAFileRemovesWhatAKilledWriteLeft) {
  const std::string path = Path("public.sys");
  const int status = InChild([&] {
    WriteFileAtomically(path, [](const std::string&) { ::_exit(7); });
    return 0;
  });
  ASSERT_EQ(status, 7);
  ASSERT_EQ(FolderListing(dir_).size(), 1u) << "the killed write's temporary is there";
  WriteFileAtomically(path, "[A]\n");
  EXPECT_EQ(FolderListing(dir_), Names{"public.sys"});
  EXPECT_EQ(Read("public.sys"), "[A]\n");
}

}  // namespace
}  // namespace kq::fs

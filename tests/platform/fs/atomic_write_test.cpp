/*
 * Tests replacing a file in one step, so that its path holds either the old content or the new,
 * whole. The content, given as a string or by a writer that gets a temporary name, goes to a file
 * beside the target, which then takes the target's place. The tests follow what lands at the path
 * and with which mode, and where a symbolic link leads the write. They also make it fail in
 * several ways, and expect the mapped error, the old file as it was and no temporary file in the
 * folder listing.
 */
#include "platform/fs/atomic_write.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/basic/runtime_error.h"
#include "platform/fs/file_error.h"
#include "tests/platform/fs/fs_fixture.h"

namespace kq::fs {
namespace {

using AtomicWriteTest = FileSystemTest;

// Follows a symbolic link to its file. The mask keeps the permission bits with setuid, setgid and
// sticky, and drops the file type.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

mode_t CurrentUmask() {
  // The mask can be read only by setting one, so it is 0 for a moment and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(FileErrorTest, SystemErrorsMapToTheRuntimesNumbers) {
  const struct {
    int error;
    int32_t number;
  } cases[] = {
      {ENOENT, 76}, {ENOTDIR, 76},                                       // missing folder
      {EACCES, 70}, {EPERM, 70},   {EROFS, 70}, {EISDIR, 70}, {ETXTBSY, 70},  // no right
      {ENOSPC, 61}, {EDQUOT, 61},  {EFBIG, 61},                          // no room
      {EIO, 75},    {ENAMETOOLONG, 75}, {ELOOP, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileErrorNumber(c.error), c.number) << std::strerror(c.error);
    try {
      RaiseFileError(c.error, "/out/a.xls");
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number);
      // The description is built of the standard text, the path and the system's own words, so
      // ENOSPC begins "Disk full: /out/a.xls (".
      EXPECT_EQ(e.description(), StandardDescription(c.number) + ": /out/a.xls (" +
                                     std::strerror(c.error) + ")");
    }
  }
  EXPECT_EQ(StandardDescription(61), "Disk full");
}

TEST_F(AtomicWriteTest, WritesANewFileAndReplacesAnOldOneWhole) {
  WriteFileAtomically(Path("a.txt"), "first");
  EXPECT_EQ(Read("a.txt"), "first");
  // A new file gets the mode an ordinary open would give, 0644 with a mask of 022, and not the
  // narrower one that temporary files often have.
  EXPECT_EQ(ModeOf(Path("a.txt")), 0666 & ~CurrentUmask());
  WriteFileAtomically(Path("a.txt"), "2nd");
  EXPECT_EQ(Read("a.txt"), "2nd") << "a shorter content leaves nothing of the longer one";
  // The length has to be given: without it the string would end at the first zero byte and be
  // empty. The four bytes are 0, 0xff, 0 and 'x'.
  const std::string binary("\0\xff\0x", 4);
  WriteFileAtomically(Path("a.txt"), binary);
  EXPECT_EQ(Read("a.txt"), binary);
  WriteFileAtomically(Path("a.txt"), "");
  EXPECT_EQ(Read("a.txt"), "");
  EXPECT_EQ(FolderListing(dir_), Names{"a.txt"}) << "no temporary file is left behind";
}

TEST_F(AtomicWriteTest, TheReplacementKeepsThePermissionsOfTheFileItReplaces) {
  Write("script", "old");
  // 0750 has execute bits, which a new file made from 0666 never gets, so finding it again proves
  // that the mode was carried over.
  ASSERT_EQ(::chmod(Path("script").c_str(), 0750), 0);
  WriteFileAtomically(Path("script"), "new");
  EXPECT_EQ(ModeOf(Path("script")), 0750u);
  // The writer does nothing here, since only the mode counts.
  WriteFileAtomically(Path("script"), [](const std::string&) {}, 0604);
  EXPECT_EQ(ModeOf(Path("script")), 0604u) << "a mode given replaces the kept one";
}

TEST_F(AtomicWriteTest, ASymbolicLinkIsFollowedAndKept) {
  MakeFolder("shared");
  Write("shared/public.sys", "[A]\nk=old\n");
  // A relative target is read from the folder of the link, not from the current one. The three
  // links cover a plain step, a link to a link and a way up through "..".
  ASSERT_EQ(::symlink("shared/public.sys", Path("relative.sys").c_str()), 0);
  ASSERT_EQ(::symlink(Path("relative.sys").c_str(), Path("chained.sys").c_str()), 0);
  MakeFolder("other");
  ASSERT_EQ(::symlink("../shared/public.sys", Path("other/up.sys").c_str()), 0);

  WriteFileAtomically(Path("relative.sys"), "one");
  EXPECT_EQ(Read("shared/public.sys"), "one");
  WriteFileAtomically(Path("chained.sys"), "two");
  EXPECT_EQ(Read("shared/public.sys"), "two");
  WriteFileAtomically(Path("other/up.sys"), "three");
  EXPECT_EQ(Read("shared/public.sys"), "three");

  struct stat st {};
  for (const char* link : {"relative.sys", "chained.sys", "other/up.sys"}) {
    // lstat looks at the link itself, where stat would report the file behind it.
    ASSERT_EQ(::lstat(Path(link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link << " was replaced by a plain file";
  }
  // The new content is put in place where the link leads, so a temporary file left over could be
  // in this folder.
  EXPECT_EQ(FolderListing(Path("shared")), Names{"public.sys"});
  EXPECT_EQ(FolderListing(Path("other")), Names{"up.sys"});

  ASSERT_EQ(::symlink("shared/later.sys", Path("dangling.sys").c_str()), 0);
  WriteFileAtomically(Path("dangling.sys"), "made");
  EXPECT_EQ(Read("shared/later.sys"), "made") << "a link to nothing yet gets its file";
}

TEST_F(AtomicWriteTest, ALinkIsReplacedWhenTheWriteMustLandWhereItIsNamed) {
  MakeFolder("elsewhere");
  Write("elsewhere/file", "someone else's");
  ASSERT_EQ(::symlink(Path("elsewhere/planted").c_str(), Path("dangling.xls").c_str()), 0);
  ASSERT_EQ(::symlink(Path("elsewhere/file").c_str(), Path("existing.xls").c_str()), 0);
  // The narrow mode makes it show if the new file took its mode from the file behind the link.
  ASSERT_EQ(::chmod(Path("elsewhere/file").c_str(), 0600), 0);
  for (const char* name : {"dangling.xls", "existing.xls"}) {
    WriteFileAtomically(Path(name), "report", AtLink::kReplace);
    struct stat st {};
    ASSERT_EQ(::lstat(Path(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~CurrentUmask()) << name << " took the link's file's mode";
    EXPECT_EQ(Read(name), "report");
  }
  // The link to "planted" led to nothing, and the write must not have made that file.
  EXPECT_EQ(FolderListing(Path("elsewhere")), Names{"file"});
  EXPECT_EQ(Read("elsewhere/file"), "someone else's");
}

TEST_F(AtomicWriteTest, ALoopOfLinksIsRefused) {
  ASSERT_EQ(::symlink("b", Path("a").c_str()), 0);
  ASSERT_EQ(::symlink("a", Path("b").c_str()), 0);
  // The two links point at each other, so following them ends in ELOOP, which maps to 75.
  EXPECT_FS_ERROR(WriteFileAtomically(Path("a"), "x"), 75, Path("a"));
  // The parentheses keep the macro from taking the comma between the names as the end of an
  // argument.
  EXPECT_EQ(FolderListing(dir_), (Names{"a", "b"}));
}

TEST_F(AtomicWriteTest, FailuresLeaveTheOldFileAndNoTemporaryFile) {
  MakeFolder("folder");
  EXPECT_FS_ERROR(WriteFileAtomically(Path("none/a.txt"), "x"), 76, Path("none/a.txt"));
  Write("file", "plain");
  // A plain file standing where a folder should be counts as a missing folder, 76. A folder as the
  // target gives 70.
  EXPECT_FS_ERROR(WriteFileAtomically(Path("file/a.txt"), "x"), 76, Path("file/a.txt"));
  EXPECT_FS_ERROR(WriteFileAtomically(Path("folder"), "x"), 70, Path("folder"));
  EXPECT_EQ(Read("file"), "plain");
  EXPECT_TRUE(FolderListing(Path("folder")).empty());
  EXPECT_EQ(FolderListing(dir_), (Names{"file", "folder"}));

  MakeFolder("locked");
  Write("locked/kept.txt", "kept");
  // The checks above have run by now, so skipping gives up just the locked folder. There the file
  // exists, but its folder takes no new entry and no rename.
  if (!Lock("locked")) GTEST_SKIP() << "cannot make a folder unchangeable here";
  EXPECT_FS_ERROR(WriteFileAtomically(Path("locked/kept.txt"), "x"), 70, Path("locked/kept.txt"));
  EXPECT_EQ(Read("locked/kept.txt"), "kept");
  EXPECT_EQ(FolderListing(Path("locked")), Names{"kept.txt"});
}

// The disk filling up while the new content is written: a file size limit makes the write
// fail part way, as a full disk does.
TEST_F(AtomicWriteTest, ADiskThatFillsUpLeavesTheOldFileWhole) {
  Write("report.xls", "the old report");
  const std::string path = Path("report.xls");
  // Run in a child process because the limit and the ignored signal stay with the process and
  // would reach the tests that follow.
  const int status = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ would end the process by default. Ignored, it leaves the write to fail with EFBIG,
    // which maps to 61 like a full disk. 4096 bytes of the 100000 fit.
    rlimit limit{4096, 4096};
    // The status tells what went wrong: 90 no limit set, 1 a wrong number, 2 a wrong text, 3 no
    // error at all.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 90;
    try {
      WriteFileAtomically(path, std::string(100000, 'x'));
    } catch (const RuntimeError& e) {
      if (e.number() != ErrorNumber::kDiskFull) return 1;
      if (e.description().rfind("Disk full: " + path + " (", 0) != 0) return 2;
      return 0;
    }
    return 3;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Read("report.xls"), "the old report");
  EXPECT_EQ(FolderListing(dir_), Names{"report.xls"});
}

TEST_F(AtomicWriteTest, ContentWrittenByNameLandsOnlyWhenTheWriterSucceeds) {
  Write("host.db", "old database");
  WriteFileAtomically(Path("host.db"), [](const std::string& temporary) {
    EXPECT_NE(temporary.find("host.db"), std::string::npos) << "beside its target: " << temporary;
    std::ofstream(temporary, std::ios::binary) << "new database";
  });
  EXPECT_EQ(Read("host.db"), "new database");

  // The writer's exception comes through with its own type, and the half-written file must be
  // removed without reaching the target.
  EXPECT_THROW(WriteFileAtomically(Path("host.db"),
                                   [](const std::string& temporary) {
                                     std::ofstream(temporary, std::ios::binary) << "half";
                                     throw std::runtime_error("generator failed");
                                   }),
               std::runtime_error);
  EXPECT_EQ(Read("host.db"), "new database");
  EXPECT_EQ(FolderListing(dir_), Names{"host.db"});
}

TEST_F(AtomicWriteTest, CreatingKeepsAFileThatIsAlreadyThere) {
  auto writes = [](const char* content) {
    return [content](const std::string& temporary) {
      std::ofstream(temporary, std::ios::binary) << content;
    };
  };
  EXPECT_TRUE(CreateFileAtomically(Path("host.db"), writes("first")));
  EXPECT_EQ(Read("host.db"), "first");
  // A file already there is no error: the answer is false and the new content is dropped along
  // with its temporary file.
  EXPECT_FALSE(CreateFileAtomically(Path("host.db"), writes("second")));
  EXPECT_EQ(Read("host.db"), "first") << "the file that was there first stays";
  EXPECT_EQ(FolderListing(dir_), Names{"host.db"});
  // Only an existing target gives false; a missing folder still raises its error.
  EXPECT_FS_ERROR(CreateFileAtomically(Path("none/host.db"), writes("x")), 76, Path("none/host.db"));
}

}  // namespace
}  // namespace kq::fs

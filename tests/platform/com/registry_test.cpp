/*
 * Exercises the file-backed registry on real files in temporary folders: text is loaded, changed
 * in memory, saved, and compared with the file byte for byte. Set and RemoveTree change only the
 * loaded object, so nothing reaches the disk before Save, while Registry::Update joins load, edit
 * and save in one call. Failed saves and competing writers run in forked children, so that dropped
 * privileges and resource limits stay out of the test process. The children report through their
 * exit status, because a failure recorded by gtest in a child would not reach the parent.
 */
#include "platform/com/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/basic/runtime_error.h"
#include "tests/platform/com/test_support.h"

namespace kq::com {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadText;
using testing::RegistryEnvironment;
using testing::TempFolder;
using testing::WriteText;

TEST(RegistryTest, MissingFileIsAnEmptyRegistry) {
  TempFolder tmp;
  Registry reg = Registry::Load(tmp.path() / "none");
  EXPECT_EQ(reg.size(), 0u);
  EXPECT_FALSE(reg.Get("CLSID").has_value());
}

TEST(RegistryTest, ReadsEntriesIgnoringKeyCaseAndBlanks) {
  TempFolder tmp;
  fs::path file = tmp.path() / "registry";
  // Seven lines hold four entries. The first entry has blanks around its equals sign and ends in
  // CR LF; both must be trimmed, while the blank inside the path has to stay.
  WriteText(file,
            "# comment\n"
            "\n"
            "  ; another comment\n"
            "CLSID\\{A}\\InprocServer32 = /opt/x y/lib.so\r\n"
            "ProgID\\m.KQ\\CLSID={A}\n"
            "Odd\\Value=a=b\n"
            "Empty\\Value=\n");
  Registry reg = Registry::Load(file);
  EXPECT_EQ(reg.size(), 4u);
  EXPECT_EQ(reg.Get("clsid\\{a}\\inprocserver32"), "/opt/x y/lib.so");
  EXPECT_EQ(reg.Get("PROGID\\M.kq\\clsid"), "{A}");
  // Only the first equals sign separates key and value, so the rest of the line "a=b" survives.
  EXPECT_EQ(reg.Get("Odd\\Value"), "a=b");
  EXPECT_EQ(reg.Get("Empty\\Value"), "");
  // A key that is merely the parent of another entry has no value of its own, unlike Empty\Value
  // above, which is present with an empty one.
  EXPECT_FALSE(reg.Get("CLSID\\{A}").has_value());
}

TEST(RegistryTest, ByteOrderMarkIsNotPartOfTheFirstKey) {
  TempFolder tmp;
  fs::path file = tmp.path() / "registry";
  // The three leading bytes are the UTF-8 byte order mark. Kept as text they would become part of
  // the first key and the lookup would miss it. Save writes the file without them.
  WriteText(file, "\xEF\xBB\xBFProgID\\a.KQ\\CLSID={A}\n");
  Registry reg = Registry::Load(file);
  EXPECT_EQ(reg.Get("ProgID\\a.KQ\\CLSID"), "{A}");
  reg.Save();
  EXPECT_EQ(ReadText(file), "ProgID\\a.KQ\\CLSID={A}\n");
}

TEST(RegistryTest, MalformedLinesAreRefusedWithFileAndLine) {
  struct Case {
    const char* text;
    const char* found;
  };
  const Case cases[] = {
      {"Good=1\nno equals sign here\n",
       "line 2: expected KEY=VALUE, found \"no equals sign here\""},
      {"=value without key\n", "line 1: expected KEY=VALUE"},
      {"# c\n\n   = x\n", "line 3:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempFolder tmp;
    fs::path file = tmp.path() / "registry";
    WriteText(file, c.text);
    RuntimeError e = ErrorOf([&] { Registry::Load(file); });
    // ErrorOf gives number 0 when nothing is thrown, so this also fails if Load accepts the text.
    EXPECT_EQ(e.number(), 75);
    EXPECT_NE(e.description().find(file.string()), std::string::npos) << e.description();
    EXPECT_NE(e.description().find(c.found), std::string::npos) << e.description();
  }
}

TEST(RegistryTest, SaveKeepsUntouchedLinesAsTheyWere) {
  TempFolder tmp;
  fs::path file = tmp.path() / "registry";
  WriteText(file,
            "# written by hand\n"
            "Foreign\\Key  =  spaced value\n"
            "\n"
            "Mine\\Key=old\n"
            "Mine\\Key\\Sub=gone\n"
            "Other=kept\n");
  Registry reg = Registry::Load(file);
  // Differs from Mine\Key only in case, so it replaces that entry at its old position and the line
  // takes the new spelling. New keys go to the end of the file.
  reg.Set("MINE\\key", "new");
  EXPECT_EQ(reg.RemoveTree("Mine\\Key\\Sub"), 1u);
  reg.Set("Added\\Key", "value with = sign");
  reg.Save();
  EXPECT_EQ(ReadText(file),
            "# written by hand\n"
            "Foreign\\Key  =  spaced value\n"
            "\n"
            "MINE\\key=new\n"
            "Other=kept\n"
            "Added\\Key=value with = sign\n");
  Registry again = Registry::Load(file);
  EXPECT_EQ(again.Get("Added\\Key"), "value with = sign");
  // The blanks around the value stay in the file but are not part of what Get returns.
  EXPECT_EQ(again.Get("Foreign\\Key"), "spaced value");
}

TEST(RegistryTest, RemoveTreeTakesTheKeyAndItsChildrenOnly) {
  TempFolder tmp;
  Registry reg = Registry::Load(tmp.path() / "registry");
  reg.Set("CLSID\\{A}", "KQ");
  reg.Set("CLSID\\{A}\\InprocServer32", "/a.so");
  reg.Set("CLSID\\{A}\\InprocServer32\\ThreadingModel", "Apartment");
  // Starts with the same characters as the root but has no backslash after them. A plain prefix
  // comparison would wrongly take it into the tree.
  reg.Set("CLSID\\{A}B", "a longer name with the same start");
  reg.Set("CLSID\\{B}", "other");
  reg.Set("Elsewhere\\CLSID\\{A}", "not below the root");
  auto tree = reg.Tree("clsid\\{a}");
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree[0].first, "CLSID\\{A}");
  EXPECT_EQ(tree[2].second, "Apartment");
  // Six entries were set; the root and its two descendants go, which leaves three.
  EXPECT_EQ(reg.RemoveTree("clsid\\{a}"), 3u);
  EXPECT_EQ(reg.size(), 3u);
  EXPECT_TRUE(reg.Get("CLSID\\{A}B").has_value());
  EXPECT_TRUE(reg.Get("CLSID\\{B}").has_value());
  EXPECT_TRUE(reg.Get("Elsewhere\\CLSID\\{A}").has_value());
}

TEST(RegistryTest, KeysAndValuesThatCannotBeReadBackAreRefused) {
  TempFolder tmp;
  Registry reg = Registry::Load(tmp.path() / "registry");
  reg.Set("Keep", "1");
  struct Case {
    std::string key, value;
  };
  // These could not survive a round trip or have an empty key segment. For example, key "A=B" with
  // value "x" would be written as A=B=x and read back as key "A" with value "B=x".
  const Case cases[] = {
      {"", "x"},         {"A=B", "x"},      {"A\nB", "x"},      {"A\\\\B", "x"},
      {"\\A", "x"},      {"A\\", "x"},      {" A", "x"},        {"A", "line\nbreak"},
      {"A", "cr\rhere"}, {"A", " leading"}, {"A", "trailing "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " / " + c.value);
    EXPECT_EQ(ErrorOf([&] { reg.Set(c.key, c.value); }).number(), 5);
  }
  EXPECT_EQ(reg.size(), 1u);
}

TEST(RegistryTest, DefaultPathFollowsTheEnvironmentOrTheExecutable) {
  {
    RegistryEnvironment env("/some/where/reg.txt");
    EXPECT_EQ(Registry::DefaultPath(), fs::path("/some/where/reg.txt"));
  }
  const char* saved = getenv("KQ_REGISTRY");
  // Copied before unsetenv, because the pointer from getenv may not stay valid once the
  // environment changes.
  std::string keep = saved ? saved : "";
  unsetenv("KQ_REGISTRY");
  // The default lies beside the executable's folder: a program /opt/kq/bin/tests would use
  // /opt/kq/system/registry.
  fs::path exeFolder = fs::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(Registry::DefaultPath(), (exeFolder.parent_path() / "system" / "registry"));
  if (saved) setenv("KQ_REGISTRY", keep.c_str(), 1);
}

TEST(RegistryTest, SaveCreatesMissingFoldersAndAReadableFile) {
  TempFolder tmp;
  fs::path file = tmp.path() / "system" / "deeper" / "registry";
  Registry reg = Registry::Load(file);
  reg.Set("A", "1");
  reg.Save();
  EXPECT_EQ(ReadText(file), "A=1\n");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  // With a mask of 022 the expected mode is 0644. A file created by mkstemp starts as 0600 and
  // would fail here unless its mode is widened.
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << "as readable as any other new file";
}

// Runs `body` in a child process and returns its exit status.
int InChild(const std::function<int()>& body) {
  // The child leaves with _exit so that it does not run destructors copied from the parent, such
  // as the TempFolder that would delete the folder still being checked. Death by signal becomes
  // 100 plus the signal number, for example 109 for SIGKILL, apart from the codes the bodies here
  // return.
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

std::vector<std::string> FolderListing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  // directory_iterator promises no order, so the names are sorted to make comparisons stable.
  std::sort(names.begin(), names.end());
  return names;
}

// A save that fails must leave the old file whole and no temporary file behind.
TEST(RegistryTest, FailedSaveLeavesTheOldFileWhole) {
  const std::string old = "# old\nCLSID\\{A}=KQ\nCLSID\\{A}\\InprocServer32=/a.so\n";
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> prepare;  // in the child, before saving
    int32_t number;
  };
  const Case cases[] = {
      {"read-only folder",
       [](const fs::path& folder) {
         // Without write permission on the folder no file can be created or renamed in it. This
         // has to come before setuid, since an ordinary user could not change a folder owned by
         // root.
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
         // The superuser writes anywhere; a read-only folder stops only an ordinary user.
         if (geteuid() == 0 && setuid(65534) != 0) _exit(90);
       },
       ErrorNumber::kPermissionDenied},
      {"write cut short",
       [](const fs::path&) {
         // Writing past the file size limit raises SIGXFSZ, which ends the process by default.
         // When it is ignored the write fails with an error, and Save gets the chance to report
         // it.
         signal(SIGXFSZ, SIG_IGN);
         rlimit limit{16, 16};  // bytes: far less than the new content
         if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(91);
       },
       ErrorNumber::kDiskFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    fs::path file = tmp.path() / "registry";
    WriteText(file, old);
    int status = InChild([&] {
      Registry reg = Registry::Load(file);  // read before losing the right to write
      c.prepare(tmp.path());
      // Fifty values of 40 characters make more than 2000 bytes, far beyond the 16 allowed in the
      // second case.
      for (int i = 0; i < 50; ++i) reg.Set("Key\\" + std::to_string(i), std::string(40, 'v'));
      RuntimeError e = ErrorOf([&] { reg.Save(); });
      if (e.number() != c.number) return 1;
      if (e.description().find("Cannot write the registry: ") != 0) return 2;
      if (e.description().find(file.string()) == std::string::npos) return 3;
      return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadText(file), old);
    EXPECT_EQ(FolderListing(tmp.path()), std::vector<std::string>{"registry"});
  }
}

TEST(RegistryTest, ConcurrentUpdatesFromSeveralProcessesLoseNothing) {
  TempFolder tmp;
  fs::path file = tmp.path() / "registry";
  WriteText(file, "# shared\n");
  constexpr int kProcesses = 6;
  constexpr int kUpdates = 15;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = fork();
    if (pid == 0) {
      try {
        // Every child writes keys of its own, so all 6 * 15 = 90 entries must survive. If two
        // updates could overlap between load and save, the later save would drop the other's
        // entry.
        for (int u = 0; u < kUpdates; ++u)
          Registry::Update(file, [&](Registry& r) {
            r.Set("P" + std::to_string(p) + "\\U" + std::to_string(u), "x");
          });
      } catch (...) {
        // An exception must not leave this block, or the child would carry on as a second copy of
        // the test program.
        _exit(1);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Registry reg = Registry::Load(file);
  EXPECT_EQ(reg.size(), static_cast<size_t>(kProcesses * kUpdates));
  // rfind at position 0 is a test for "starts with": the comment outlived all the rewrites.
  EXPECT_EQ(ReadText(file).rfind("# shared\n", 0), 0u);
}

TEST(RegistryTest, UpdateThatFailsInTheEditWritesNothing) {
  TempFolder tmp;
  fs::path file = tmp.path() / "registry";
  WriteText(file, "A=1\n");
  RuntimeError e = ErrorOf([&] {
    // The first Set succeeds in memory; the second is refused for its equals sign. The error
    // passes out through Update before anything is saved, so B never reaches the file.
    Registry::Update(file, [](Registry& r) {
      r.Set("B", "2");
      r.Set("bad=key", "3");
    });
  });
  EXPECT_EQ(e.number(), 5);
  EXPECT_EQ(ReadText(file), "A=1\n");
}

}  // namespace
}  // namespace kq::com

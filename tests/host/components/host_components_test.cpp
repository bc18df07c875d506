// The four host classes as the plug-ins reach them: the real library, registered in a
// registry file, created by ProgID and called by name.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/db/demo_generator.h"
#include "platform/ado/connection.h"
#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "platform/com/in_process_server.h"
#include "platform/ui/command_button.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/tree_view.h"
#include "tests/host/db/host_db_fixture.h"
#include "tests/support/test_paths.h"

namespace kq::host {
namespace {

namespace fs = std::filesystem;
using com::Arg;
using com::CallByName;
using com::InvokeKind;

// The same path is registered with RegisterServer and handed to nm in the last test, so the
// library that is called and the one whose symbols are listed are one file.
const std::string kLibrary = kq::test::BinDir() + "/libkqhost_components.so";

// Reads the whole file byte for byte, so the registry and settings tests can compare it with
// literals that include the line ends. A file that cannot be opened yields an empty string, not an
// error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives 0 when the call returns normally, so EXPECT_NE(..., 0) reads as "some RuntimeError was
// raised" where the exact number does not matter. An exception of another type is not caught here
// and fails the test.
template <class F>
int32_t ErrorNumberOf(F&& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

// One registry and one demo database for the whole binary: the library, once loaded,
// stays loaded, as on the original platform.
class HostComponentsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps two runs at the same time apart. An earlier process may
    // have had the same id, so what it left behind is removed before the folder is made.
    dir_ = new fs::path(fs::temp_directory_path() /
                        ("kq_host_components_" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    fs::create_directories(*dir_);
    // KQ_REGISTRY has to name this file before RegisterServer runs below, or the registration
    // would not land in the file that the tests read back.
    registry_ = new fs::path(*dir_ / "registry");
    ::setenv("KQ_REGISTRY", registry_->c_str(), 1);
    // The foreign entry is there before the host registers, so the unregistering test can show
    // that it survives. The unnamed stream closes at the end of the statement, so the text is on
    // disk before RegisterServer reads it.
    std::ofstream(*registry_) << "# another server's entry\nProgID\\Other.App=App\n";
    // Later tests depend on this data set: 24 rows in Persinfo, two factories, and three people in
    // DimissionInfo. A change to the options means changing those expectations as well.
    GenerateDemoDatabase((*dir_ / "host.db").string(), DemoOptions{3, 24, 2024, 1});
    com::RegisterServer(kLibrary);
  }
  static void TearDownTestSuite() {
    // The paths are allocated in SetUpTestSuite and freed here. The folder has to go first,
    // because remove_all still needs *dir_.
    fs::remove_all(*dir_);
    delete registry_;
    delete dir_;
  }
  // Opens the demo database anew for each test. That matters because the objects share one
  // connection: one test closes it and another replaces it, and either would otherwise spill into
  // the test that runs next.
  void SetUp() override {
    auto db = com::CreateObject("Corekit.Cls_DataBase");
    Arg open[] = {Arg::ByVal("Provider=SQLite;Data Source=" + (*dir_ / "host.db").string())};
    CallByName(db, "Open", InvokeKind::Method, open);
    // The connection comes back through the property as a plug-in would get it. If the property
    // holds something else, QueryAs gives an empty Ref and the assertion keeps the test body from
    // running with it.
    connection_ = QueryAs<ado::Connection>(CallByName(db, "ActiveCn", InvokeKind::PropertyGet).ToObject());
    ASSERT_TRUE(connection_);
  }

  // InitMainTree exactly as the dialog passes it.
  void InitMainTree(ui::TreeView& tree, const std::string& user) {
    // The connection, the user and the title travel by reference, so they are held in named
    // Variants that live until the call has returned. The tree goes by value as a shared Ref,
    // while the caller keeps its own Ref and inspects the same tree afterwards.
    auto auth = com::CreateObject("hub_Access.Auth");
    Variant cn(connection_), u(user), title(std::string("考勤月报表"));
    Arg args[] = {Arg::ByRef(cn), Arg::ByVal(Ref<ui::TreeView>::Share(&tree)), Arg::ByRef(u),
                  Arg::ByRef(title), Arg::ByVal(false)};
    CallByName(auth, "InitMainTree", InvokeKind::Method, args);
  }

  // The outcome of one EmployeeNode call. countType records the type the count has after the call,
  // because a test requires a Long and ToInt32 alone would hide a change of type.
  struct Listed {
    std::string text;
    int32_t count;
    VarType countType;
  };
  // EmployeeNode exactly as the dialog passes it.
  Listed EmployeeNode(const std::string& sql, const std::string& user, ui::ListBox& list,
                      bool dimission = false) {
    // The ProgID is spelt here with a capital H and in InitMainTree without one. Both have to
    // reach the same class, so creation by name must ignore letter case.
    auto auth = com::CreateObject("Hub_Access.Auth");
    Variant q(sql), u(user), title(std::string("考勤月报表")), cn(connection_);
    // text and count are results: they go in empty and zero, and the member fills them through the
    // references. They are therefore read only after CallByName has returned.
    Variant text{std::string()}, count{int32_t{0}}, dim(dimission);
    Arg args[] = {Arg::ByRef(q),    Arg::ByRef(u),     Arg::ByRef(title),
                  Arg::ByRef(cn),   Arg::ByRef(text),  Arg::ByRef(count),
                  Arg::ByVal(Ref<ui::ListBox>::Share(&list)),
                  Arg::ByVal(int16_t{5}), Arg::Missing(), Arg::Missing(), Arg::Missing(),
                  Arg::ByRef(dim)};
    CallByName(auth, "EmployeeNode", InvokeKind::Method, args);
    return {text.ToString(), count.ToInt32(), count.type()};
  }

  // Takes the first column of each row, in the order the query yields. Callers that compare the
  // result with a list position by position add ORDER BY rowid to fix that order.
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values;
    for (const auto& row : testing::Query(*connection_, sql)) values.push_back(row[0]);
    return values;
  }

  static fs::path* dir_;
  static fs::path* registry_;
  Ref<ado::Connection> connection_;
};

fs::path* HostComponentsTest::dir_ = nullptr;
fs::path* HostComponentsTest::registry_ = nullptr;

// The number as the export reads it back: up to the first blank of the first run of five.
std::string NumberOfEntry(const std::string& entry) {
  // For "0012     王伟" the run of five blanks starts at 4, substr keeps "0012 " and the trim leaves
  // "0012". A number padded to a greater width, as in "12       王伟", gives 2 and "12", since the
  // search stops at the first run.
  size_t run = entry.find("     ");
  if (run == std::string::npos) return "";
  std::string n = entry.substr(0, run + 1);
  // If nothing but blanks is left, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
  // whole string is erased. The next line then works on an empty string and leaves it empty.
  n.erase(n.find_last_not_of(' ') + 1);
  n.erase(0, n.find_first_not_of(' '));
  return n;
}

TEST_F(HostComponentsTest, ActiveCnIsTheHostsReadOnlyConnection) {
  // A second object, created with the ProgID in capitals, must return the very connection that
  // SetUp opened through the first one. The pointers are compared, not the connection strings.
  auto db = com::CreateObject("COREKIT.CLS_DATABASE");
  auto again = QueryAs<ado::Connection>(CallByName(db, "ActiveCn", InvokeKind::PropertyGet).ToObject());
  EXPECT_EQ(again.get(), connection_.get());  // one connection for every object
  EXPECT_NE(connection_->ConnectionString().find("host.db"), std::string::npos);
  // The error alone would not prove that nothing was deleted, so the rows are counted afterwards.
  EXPECT_NE(ErrorNumberOf([&] { connection_->Execute("DELETE FROM Persinfo"); }), 0);
  EXPECT_EQ(testing::Query(*connection_, "SELECT count(*) FROM Persinfo")[0][0], "24");

  // The host may hand over a connection of its own.
  auto other = ado::Connection::Create();
  // This connection opens the same file as the shared one, so the connection strings could not
  // tell them apart. The pointer comparison below shows that the property now returns the object
  // it was given.
  other->Open("Provider=SQLite;Data Source=" + (*dir_ / "host.db").string(), true);
  Arg put[] = {Arg::ByVal(Variant(other))};
  CallByName(db, "ActiveCn", InvokeKind::PropertyPutRef, put);
  auto handed = QueryAs<ado::Connection>(CallByName(db, "ActiveCn", InvokeKind::PropertyGet).ToObject());
  EXPECT_EQ(handed.get(), other.get());
  Arg notAConnection[] = {Arg::ByVal("text")};
  EXPECT_EQ(ErrorNumberOf([&] { CallByName(db, "ActiveCn", InvokeKind::PropertyPut, notAConnection); }),
            ErrorNumber::kTypeMismatch);
  // A database that is not there fails the open and keeps nothing half-open.
  Arg missing[] = {Arg::ByVal("Provider=SQLite;Data Source=" + (*dir_ / "none.db").string())};
  EXPECT_NE(ErrorNumberOf([&] { CallByName(db, "Open", InvokeKind::Method, missing); }), 0);
  // SQLite by default creates a database file that is missing when it is opened. This check makes
  // sure that the failed open leaves no empty none.db behind.
  EXPECT_FALSE(fs::exists(*dir_ / "none.db"));
}

// Without a connection handed over, ActiveCn opens the installation's own database: the
// one beside the library's folder, which a build folder does not have.
TEST_F(HostComponentsTest, ActiveCnWithoutAHandedOverConnectionOpensTheInstallationsDatabase) {
  auto db = com::CreateObject("Corekit.Cls_DataBase");
  // Close is called on a new object, yet connection_ from SetUp is closed by it, because the
  // connection is shared. Only after this must ActiveCn find a database by itself.
  CallByName(db, "Close", InvokeKind::Method);
  EXPECT_FALSE(connection_->IsOpen());
  try {
    CallByName(db, "ActiveCn", InvokeKind::PropertyGet);
    FAIL() << "opened a database that is not there";
  } catch (const RuntimeError& e) {
    // The expected path is derived from the library's folder: for a BinDir of /x/build/bin it is
    // /x/build/system/host.db. The error text has to name it, so that a user can see which file
    // was looked for.
    EXPECT_NE(e.description().find((fs::path(kq::test::BinDir()).parent_path() / "system" / "host.db").string()),
              std::string::npos)
        << e.description();
  }
}

TEST_F(HostComponentsTest, ClassModuleReadsAndWritesTheSettingsFileByName) {
  auto shared = com::CreateObject("hub_shared.classmodule");
  const std::string path = (*dir_ / "public.sys").string();
  std::ofstream(path) << "; host settings\n[考勤月报表]\nBeginDateFlag=-1\n";
  Variant file(path);
  Arg write[] = {Arg::ByVal("考勤月报表"), Arg::ByVal("EndDateValue"), Arg::ByVal("25"),
                 Arg::ByRef(file)};
  EXPECT_TRUE(CallByName(shared, "writeinifile", InvokeKind::Method, write).ToBool());
  // The whole file is compared, so the new key must go to the end of its section while the comment
  // line and the existing key stay exactly as they were.
  EXPECT_EQ(ReadFile(path), "; host settings\n[考勤月报表]\nBeginDateFlag=-1\nEndDateValue=25\n");
  Arg read[] = {Arg::ByVal("考勤月报表"), Arg::ByVal("BeginDateFlag"), Arg::ByRef(file)};
  EXPECT_EQ(CallByName(shared, "GetIniString", InvokeKind::Method, read).ToString(), "-1");
  // The section name differs from the one in the file by a single character, 報 for 报. A section
  // that is not found gives an empty string and raises nothing.
  Arg absent[] = {Arg::ByVal("考勤月報表"), Arg::ByVal("BeginDateFlag"), Arg::ByRef(file)};
  EXPECT_EQ(CallByName(shared, "GetIniString", InvokeKind::Method, absent).ToString(), "");
  EXPECT_EQ(file.ToString(), path);  // the by-reference path comes back unchanged

  // The text has three dots, hence 3. In the tree keys the number of dots is the level of the
  // node, which the tree test checks on each node.
  Arg count[] = {Arg::ByVal("Root.0.2.1"), Arg::ByVal(".")};
  Variant dots = CallByName(shared, "GetTimerInStr", InvokeKind::Method, count);
  EXPECT_EQ(dots.type(), VarType::Long);
  EXPECT_EQ(dots.ToInt32(), 3);
}

TEST_F(HostComponentsTest, MainTreeShowsWhatEachUserMayAndKeysCountLevels) {
  struct Case {
    const char* user;
    std::vector<std::pair<std::string, std::string>> nodes;  // key, text in order of addition
  };
  // The keys number the siblings that are shown, from 0, not all that exist. A right to a single
  // team still brings in the factory and department above it, as with Root.0, Root.0.0 and
  // Root.0.0.0, while a right to a whole department shows its teams. A user without rights gets
  // the root alone.
  const std::vector<Case> cases = {
      {"guest", {{"Root", "厂别"}}},
      {"li",
       {{"Root", "厂别"},
        {"Root.0", "一厂"},
        {"Root.0.0", "品管部"},
        {"Root.0.0.0", "品检组"},
        {"Root.1", "二厂"},
        {"Root.1.0", "生产部"},
        {"Root.1.0.0", "包装组"},
        {"Root.1.0.1", "注塑组"}}},
  };
  for (const auto& c : cases) {
    auto tree = ui::TreeView::Create();
    // A node is already there before the call. Since the complete node list is compared, the test
    // fails unless InitMainTree empties the tree first.
    tree->AddNode(std::nullopt, ui::Relationship::Last, "Stale", "replaced");
    InitMainTree(*tree, c.user);
    std::vector<std::pair<std::string, std::string>> nodes;
    for (auto* n : tree->Nodes()) nodes.emplace_back(n->key, n->text);
    EXPECT_EQ(nodes, c.nodes) << c.user;
  }

  auto tree = ui::TreeView::Create();
  InitMainTree(*tree, "ADMIN");  // user names ignore letter case
  int factories = 0;
  for (auto* n : tree->Nodes()) {
    // For example, Root.1.0.1 has three dots and stands at level 3. Below, the root has image 1
    // and each other node image 2, and nodes are expanded down to the factories, which are level
    // 1.
    EXPECT_EQ(static_cast<int>(std::count(n->key.begin(), n->key.end(), '.')), n->Level()) << n->key;
    EXPECT_EQ(n->image, n->parent ? 2 : 1);
    EXPECT_EQ(n->expanded, n->Level() <= 1) << n->key;
    if (n->Level() == 1) ++factories;
  }
  EXPECT_EQ(factories, 2);
  // Every department and team that has people, current or former, is a node.
  EXPECT_EQ(tree->Count(), 1 + 2 +
                               std::stoi(Column("SELECT count(*) FROM (SELECT DISTINCT Factory, Dept "
                                                "FROM (SELECT Factory, Dept FROM Persinfo UNION "
                                                "SELECT Factory, Dept FROM DimissionInfo) WHERE "
                                                "Factory IS NOT NULL)")[0]) +
                               std::stoi(Column("SELECT count(*) FROM (SELECT Factory, Dept, Team FROM "
                                                "Persinfo WHERE Factory IS NOT NULL UNION SELECT "
                                                "Factory, Dept, Team FROM DimissionInfo)")[0]));

  // An unknown user is an error, unlike the known user without rights above, who gets a tree with
  // just the root.
  EXPECT_EQ(ErrorNumberOf([&] { InitMainTree(*tree, "nobody"); }), ErrorNumber::kPermissionDenied);
}

TEST_F(HostComponentsTest, EmployeeNodeListsNumberBlanksNameUnderTheUsersRights) {
  auto list = ui::ListBox::Create();
  list->AddItem("stale entry");
  // Factory=Factory looks as if it were true for every row, but in SQL a comparison with NULL is
  // not true. People without a factory therefore drop out, which is why the expected list below is
  // filtered with IS NOT NULL.
  const std::string root = "SELECT EmpID, Employee FROM Persinfo  WHERE  Factory=Factory";
  Listed all = EmployeeNode(root, "admin", *list);
  EXPECT_EQ(all.text, "在职人员");
  EXPECT_EQ(all.countType, VarType::Long);
  auto placed = Column("SELECT EmpID FROM Persinfo WHERE Factory IS NOT NULL ORDER BY rowid");
  // These two are assertions, not expectations, because the loop indexes placed by list position
  // and would run past its end if the sizes differed.
  ASSERT_EQ(all.count, static_cast<int32_t>(placed.size()));
  ASSERT_EQ(list->ListCount(), all.count);
  for (int i = 0; i < list->ListCount(); ++i) {
    EXPECT_EQ(NumberOfEntry(list->List(i)), placed[i]) << list->List(i);
    std::string name = Column("SELECT Employee FROM Persinfo WHERE EmpID='" + placed[i] + "'")[0];
    EXPECT_EQ(list->List(i), placed[i] + "     " + name);  // numbers of equal width
  }

  // Rights: zhang sees 一厂 only, li one department and one team, guest nobody.
  struct Case {
    const char* user;
    const char* where;  // who should be listed, out of the root query
  } cases[] = {
      {"zhang", "Factory = '一厂'"},
      {"li", "(Factory = '二厂' AND Dept = '生产部') OR (Factory='一厂' AND Dept='品管部' AND Team='品检组')"},
      {"guest", "0"},
  };
  // All users share one list box, so each call also has to replace the entries of the user before.
  // For the user without rights, WHERE 0 selects nobody: an empty list and a count of 0, not an
  // error.
  for (const auto& c : cases) {
    Listed r = EmployeeNode(root, c.user, *list);
    auto expected = Column(std::string("SELECT EmpID FROM Persinfo WHERE ") + c.where + " ORDER BY rowid");
    std::vector<std::string> listed;
    for (int i = 0; i < list->ListCount(); ++i) listed.push_back(NumberOfEntry(list->List(i)));
    EXPECT_EQ(listed, expected) << c.user;
    EXPECT_EQ(r.count, static_cast<int32_t>(expected.size())) << c.user;
  }
}

TEST_F(HostComponentsTest, EmployeeNodeRunsDimissionAndSearchQueriesAndKeepsTheListOnFailure) {
  auto list = ui::ListBox::Create();
  Listed left = EmployeeNode("SELECT EmpID, Employee FROM DimissionInfo  WHERE  Factory=Factory "
                             "order by Dept,Team,EmpID",
                             "admin", *list, true);
  EXPECT_EQ(left.text, "离职人员");
  EXPECT_EQ(left.count, 3);
  // A name with an apostrophe, as the search quotes it.
  Listed found = EmployeeNode(
      "SELECT EmpID, Employee FROM PersInfo WHERE 1=1 AND Employee LIKE '%O''Neil%'", "admin", *list);
  ASSERT_EQ(found.count, 1);
  EXPECT_EQ(list->List(0), "0008     Anna O'Neil");

  // Three calls that must fail: a table that does not exist, two statements in one text, and an
  // unknown user. Each runs on the list filled by the search above.
  EXPECT_NE(ErrorNumberOf([&] { EmployeeNode("SELECT EmpID, Employee FROM NoSuchTable", "admin", *list); }), 0);
  EXPECT_NE(ErrorNumberOf([&] {
              EmployeeNode("SELECT EmpID FROM Persinfo; DELETE FROM Persinfo", "admin", *list);
            }),
            0);
  EXPECT_EQ(ErrorNumberOf([&] { EmployeeNode("SELECT EmpID, Employee FROM Persinfo", "nobody", *list); }),
            ErrorNumber::kPermissionDenied);
  // The single entry of the last successful call is still there, so a failing call must not clear
  // the list before it knows that it can fill it.
  ASSERT_EQ(list->ListCount(), 1);
  EXPECT_EQ(list->List(0), "0008     Anna O'Neil");
}

TEST_F(HostComponentsTest, LoadControlInfoSetsCaptionsByTagForTheLanguage) {
  struct Case {
    int language;
    std::vector<std::string> captions;  // Lbl_Year, Label5, CmdConfirm, untagged, odd tag
  } cases[] = {
      {0, {"年份：", "标题：", "确定", "keep", "keep too"}},
      {1, {"年份：", "標題：", "確定", "keep", "keep too"}},
      {2, {"Year:", "Title:", "OK", "keep", "keep too"}},
      {9, {"年份", "标题：", "確定", "keep", "keep too"}},  // no captions: nothing changes
  };
  // The starting captions are mixed, so that each language has something to change: 年份 lacks its
  // colon, 标题： is simplified and 確定 is traditional. Language 9 must leave exactly this mixture. A
  // tag that is empty or not wholly a number, such as 1000x, leaves the caption alone.
  for (const auto& c : cases) {
    auto form = ui::Form::Create();
    auto add = [&](Ref<ui::Control> control, const char* name, const char* tag, const char* caption) {
      control->SetName(name);
      control->SetTag(tag);
      control->SetCaption(caption);
      form->AddControl(control);
    };
    add(ui::Label::Create(), "Lbl_Year", "1000", "年份");
    add(ui::Label::Create(), "Label5", "1004", "标题：");
    add(ui::CommandButton::Create(), "CmdConfirm", "1006", "確定");
    add(ui::Label::Create(), "Label9", "", "keep");
    add(ui::Label::Create(), "Label8", "1000x", "keep too");

    auto language = com::CreateObject("hub_Locale.cls_Language");
    Variant cn(connection_), dialog(form), type(static_cast<int16_t>(c.language));
    Arg args[] = {Arg::ByRef(cn), Arg::ByVal("tallysheet"), Arg::ByRef(dialog), Arg::ByRef(type)};
    CallByName(language, "LoadControlInfo", InvokeKind::Method, args);
    std::vector<std::string> captions;
    for (const auto& control : form->Controls()) captions.push_back(control->Caption());
    EXPECT_EQ(captions, c.captions) << "language " << c.language;
  }
}

TEST_F(HostComponentsTest, ReplaceResFillsNumberedPlaceholders) {
  auto language = com::CreateObject("hub_Locale.cls_Language");
  std::vector<Arg> args = {Arg::ByVal("'|01+'|10"), Arg::ByVal(int16_t{10})};
  // The ten values are 11, 22, up to 110. Placeholder '|01 takes the first and '|10 the tenth,
  // which gives "11+110"; the two digits belong together, so '|10 is not read as '|1 followed by
  // 0.
  for (int i = 1; i <= 10; ++i) args.push_back(Arg::ByVal(Variant(static_cast<int32_t>(i * 11))));
  EXPECT_EQ(CallByName(language, "ReplaceRes", InvokeKind::Method, args).ToString(), "11+110");

  Arg one[] = {Arg::ByVal("您已选取['|01]人的信息进行输出，正在处理中……"), Arg::ByVal(int16_t{1}),
               Arg::ByVal(Variant(int16_t{25}))};
  EXPECT_EQ(CallByName(language, "ReplaceRes", InvokeKind::Method, one).ToString(),
            "您已选取[25]人的信息进行输出，正在处理中……");
  // The count promises two values but one follows, so the call is refused and '|02 is not left
  // standing in the text.
  Arg tooFew[] = {Arg::ByVal("'|01'|02"), Arg::ByVal(int16_t{2}), Arg::ByVal("a")};
  EXPECT_EQ(ErrorNumberOf([&] { CallByName(language, "ReplaceRes", InvokeKind::Method, tooFew); }),
            ErrorNumber::kInvalidCall);
}

TEST_F(HostComponentsTest, UnregisteringRemovesExactlyTheHostEntries) {
  const std::string registered = ReadFile(*registry_);
  for (const char* progId : {"Corekit.Cls_DataBase", "hub_Shared.ClassModule", "hub_Access.Auth",
                             "hub_Locale.cls_Language"})
    EXPECT_NE(registered.find(std::string("ProgID\\") + progId), std::string::npos) << progId;
  com::UnregisterServer(kLibrary);
  EXPECT_EQ(ReadFile(*registry_), "# another server's entry\nProgID\\Other.App=App\n");
  EXPECT_EQ(ErrorNumberOf([] { com::CreateObject("hub_Access.Auth"); }), ErrorNumber::kCantCreateObject);
  // The tests share one registry, so the classes must be registered again before this one ends.
  // The last comparison also requires that registering twice yields the same bytes, with the
  // entries in the same order.
  com::RegisterServer(kLibrary);
  EXPECT_EQ(ReadFile(*registry_), registered);
}


// Each member takes the arguments the plug-ins pass and not one more: a call with one
// argument too many is refused before the member runs.
TEST_F(HostComponentsTest, MembersTakeTheirNumberOfArgumentsAndNoMore) {
  struct Case {
    const char* progId;
    const char* member;
    InvokeKind kind;
    size_t arguments;
  } cases[] = {
      {"Corekit.Cls_DataBase", "ActiveCn", InvokeKind::PropertyGet, 0},
      {"hub_Shared.ClassModule", "GetIniString", InvokeKind::Method, 3},
      {"hub_Shared.ClassModule", "writeinifile", InvokeKind::Method, 4},
      {"hub_Shared.ClassModule", "GetTimerInStr", InvokeKind::Method, 2},
      {"hub_Access.Auth", "InitMainTree", InvokeKind::Method, 5},
      {"hub_Access.Auth", "EmployeeNode", InvokeKind::Method, 12},
      {"hub_Locale.cls_Language", "LoadControlInfo", InvokeKind::Method, 4},
  };
  for (const auto& c : cases) {
    auto object = com::CreateObject(c.progId);
    // The arguments are all the text "x", which is wrong for most parameters. Error 450 must come
    // nevertheless, so the number of arguments is checked before any of them is converted.
    std::vector<Arg> args(c.arguments + 1, Arg::ByVal(std::string("x")));
    EXPECT_EQ(ErrorNumberOf([&] { CallByName(object, c.member, c.kind, args); }), 450) << c.member;
  }
  // The three arguments after EmployeeNode's 5 may be left out; the query may not.
  auto auth = com::CreateObject("hub_Access.Auth");
  std::vector<Arg> noQuery(12, Arg::Missing());
  // Here the number of arguments is right but the required query is missing, which has an error
  // number of its own: 449, argument not optional.
  EXPECT_EQ(ErrorNumberOf([&] { CallByName(auth, "EmployeeNode", InvokeKind::Method, noQuery); }), 449);
}

// The four classes go in and out of the registry in one change each way, so a failure
// cannot leave some of them registered: the file is replaced once per call.
TEST_F(HostComponentsTest, RegistrationChangesTheRegistryOnceForAllFourClasses) {
  // Without IN_NONBLOCK the read below would wait for ever once the queue is empty. With it, read
  // returns -1 and the loop ends.
  int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // The folder is watched, not the file: replacing by rename puts a new file under the old name,
  // and a watch on the old one would not see that. A registry rewritten in place raises no
  // IN_MOVED_TO and would count as 0.
  ASSERT_GE(::inotify_add_watch(watch, dir_->c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
  auto replacements = [&] {
    int n = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t len; (len = ::read(watch, buffer, sizeof buffer)) > 0;)
      for (char* p = buffer; p < buffer + len;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        // Other files in the folder raise events too, so the name is compared. It is present only
        // if len is not 0, which is tested first.
        if ((e->mask & IN_MOVED_TO) && e->len && std::string(e->name) == "registry") ++n;
        // Events vary in size: a fixed header and then len bytes for the padded name. Stepping by
        // the header alone would land inside the name.
        p += sizeof(inotify_event) + e->len;
      }
    return n;
  };
  com::UnregisterServer(kLibrary);
  // Each call of replacements() empties the queue, so the next count covers just the registration
  // that follows.
  EXPECT_EQ(replacements(), 1);
  com::RegisterServer(kLibrary);
  EXPECT_EQ(replacements(), 1);
  ::close(watch);
  for (const char* progId : {"Corekit.Cls_DataBase", "hub_Shared.ClassModule", "hub_Access.Auth",
                             "hub_Locale.cls_Language"})
    EXPECT_NE(ReadFile(*registry_).find(std::string("ProgID\\") + progId), std::string::npos) << progId;
}

// The library shows the loader its four entry points and nothing else.
TEST(HostComponentsLibrary, ExportsOnlyTheFourEntryPoints) {
  FILE* pipe = ::popen(("nm -D --defined-only '" + kLibrary + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> exported;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    // A line of nm holds address, kind and name, so the third word is the symbol. A line with
    // fewer words leaves name empty and is passed over.
    std::istringstream words(line);
    std::string address, kind, name;
    words >> address >> kind >> name;
    if (!name.empty()) exported.push_back(name);
  }
  // A status other than 0 means that nm is missing or failed, and the list would then say nothing
  // about the library.
  ASSERT_EQ(::pclose(pipe), 0);
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ(exported, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject",
                                                "DllRegisterServer", "DllUnregisterServer"}));
}

}  // namespace
}  // namespace kq::host

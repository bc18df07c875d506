#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ado/connection.h"
#include "platform/ui/headless_toolkit.h"

namespace kq::testing {

// A host database on a temporary SQLite file: Persinfo and DimissionInfo (EmpID, Employee,
// Factory, Dept, Team, WageType), TableInfo and Dict_Pub, with the host's text collation on
// names and keys. `sql` is run after the tables are made.
std::string CreateHostDatabase(const std::string& folder, const std::string& sql);
Ref<ado::Connection> OpenHostDatabase(const std::string& path);

// Stand-ins for the host's four automation classes, registered as classes of this process
// for as long as the object lives, recording what the plug-in asks of them.
// EmployeeNode runs the query on the connection and lists "EmpID     Employee" per row.
struct FakeHost {
  explicit FakeHost(Ref<ado::Connection> connection);
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  Ref<ado::Connection> connection;
  // Members (e.g. "ActiveCn", "InitMainTree", "GetIniString:EndDateFlag") that raise 5.
  std::set<std::string> failing;
  // Classes that cannot be created (429), by ProgID in lower case.
  std::set<std::string> uncreatable;

  // Settings: section -> key -> value, and every file path the plug-in named.
  std::map<std::string, std::map<std::string, std::string>> ini;
  std::vector<std::string> ini_paths;
  std::vector<std::string> ini_writes;  // "section/key=value" in order

  // Nodes InitMainTree adds to an empty tree: key, parent key ("" for none), text.
  struct Node {
    std::string key, parent, text;
  };
  std::vector<Node> main_tree;
  std::vector<std::string> tree_users;  // User passed to each InitMainTree
  // When set, InitMainTree leaves this connection in its by-reference connection argument.
  Ref<ado::Connection> connection_left_by_tree;

  struct EmployeeCall {
    std::string sql, user, title;
    bool dimission = false;
    int16_t entry_blanks = 0;
    bool trailing_omitted = false;
  };
  std::vector<EmployeeCall> employee_calls;
  // When set, EmployeeNode adds its entries after those already listed instead of
  // replacing them, as a host that extends the list may.
  bool entries_appended = false;
  int auth_objects = 0;  // Auth objects created

  struct LanguageCall {
    std::string name;
    int16_t language_type = 0;
    std::string form_name;
  };
  std::vector<LanguageCall> language_calls;
  int database_objects = 0;
};

// The process-wide headless toolkit for one test, put back to the default at the end.
struct ScopedHeadless {
  ScopedHeadless();
  ~ScopedHeadless();
  std::shared_ptr<ui::HeadlessToolkit> toolkit;
  // "title|text|icon" of each box shown, title "-" when the box has none of its own.
  std::vector<std::string> Boxes() const;
};

// A fresh temporary folder, removed with the object.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  std::string path;
};

}  // namespace kq::testing

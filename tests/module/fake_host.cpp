/*
 * Gives the module tests a host to run against: a SQLite file with the host's tables, four
 * automation classes registered in this process, a headless toolkit and a temporary folder.
 * Constructing a FakeHost registers one factory per ProgID, and each factory builds a new object
 * whose methods read their answers from that FakeHost and append what they were asked to its
 * vectors. The objects keep a plain pointer to the FakeHost, so it has to outlive them. Failure
 * switches are looked up at call time, so a test can set them after the objects exist.
 */
#include "tests/module/fake_host.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "platform/ado/host_text_collation.h"
#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "platform/com/dispatch_object.h"
#include "platform/ui/form.h"
#include "platform/ui/list_box.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/tree_view.h"

namespace kq::testing {
namespace {

// HOSTTEXT is not one of SQLite's built-in collations, so it must be registered on the connection
// before this script runs.
constexpr const char* kSchema = R"(
CREATE TABLE Persinfo (EmpID TEXT COLLATE HOSTTEXT, Employee TEXT COLLATE HOSTTEXT,
  Factory TEXT COLLATE HOSTTEXT, Dept TEXT COLLATE HOSTTEXT, Team TEXT COLLATE HOSTTEXT,
  WageType TEXT COLLATE HOSTTEXT);
CREATE TABLE DimissionInfo (EmpID TEXT COLLATE HOSTTEXT, Employee TEXT COLLATE HOSTTEXT,
  Factory TEXT COLLATE HOSTTEXT, Dept TEXT COLLATE HOSTTEXT, Team TEXT COLLATE HOSTTEXT,
  WageType TEXT COLLATE HOSTTEXT);
CREATE TABLE TableInfo (TableName TEXT COLLATE HOSTTEXT, FieldName TEXT COLLATE HOSTTEXT,
  Info TEXT COLLATE HOSTTEXT);
CREATE TABLE Dict_Pub (ChiID INTEGER, ParID INTEGER, SubItem TEXT COLLATE HOSTTEXT);
)";

// Runs a whole script of statements. SQLite allocates the error message, so it is copied into a
// string and freed before the throw.
void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "?";
    sqlite3_free(message);
    throw std::runtime_error("fixture SQL failed: " + text);
  }
}

// Folds ASCII letters only, which leaves the bytes of multi-byte UTF-8 characters as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

class FakeObject : public com::DispatchObject {
 public:
  FakeObject(FakeHost& host) : host_(host) {}
  // Registers a method behind a check of the host's failing set. The check comes before the body,
  // so a call failed this way records nothing and changes no argument. The name must match the
  // registered spelling exactly, as in "writeinifile".
  void Method(const std::string& name, std::function<Variant(std::span<com::Arg>)> body) {
    FakeHost* host = &host_;
    AddMethod(name, [host, name, body](std::span<com::Arg> args) {
      if (host->failing.count(name)) throw RuntimeError(5, "fake " + name + " failed");
      return body(args);
    });
  }

 protected:
  FakeHost& host_;
};

// Unwraps an object argument as a concrete control. An object of another kind raises 13, the
// runtime's type mismatch, instead of yielding a null reference.
template <class T>
T& Control(const Variant& v) {
  Ref<T> c = QueryAs<T>(v.ToObject());
  if (!c) throw RuntimeError(13);
  return *c;  // the control outlives the call: its form holds it
}

Ref<com::IDispatch> MakeDatabase(FakeHost& host) {
  struct Database : FakeObject {
    explicit Database(FakeHost& h) : FakeObject(h) {
      ++h.database_objects;
      FakeHost* host = &h;
      // A property does not pass through Method, so it tests the failing set itself. The
      // connection is read at each call and follows later changes to host->connection.
      AddPropertyGet("ActiveCn", [host](std::span<com::Arg>) {
        if (host->failing.count("ActiveCn")) throw RuntimeError(5, "fake ActiveCn failed");
        return Variant(host->connection);
      });
    }
  };
  return Ref<com::IDispatch>::Adopt(new Database(host));
}

Ref<com::IDispatch> MakeClassModule(FakeHost& host) {
  struct ClassModule : FakeObject {
    explicit ClassModule(FakeHost& h) : FakeObject(h) {
      FakeHost* host = &h;
      Method("GetIniString", [host](std::span<com::Arg> a) {
        const std::string section = a[0].get().ToString(), key = a[1].get().ToString();
        // Noted before the per-key failure below, so a read that fails for its key still shows
        // which file it named.
        host->ini_paths.push_back(a[2].get().ToString());
        // Lets a single key fail while others still read: "GetIniString:EndDateFlag" fails that
        // key alone, plain "GetIniString" fails every read.
        if (host->failing.count("GetIniString:" + key)) throw RuntimeError(5, "fake read failed");
        auto s = host->ini.find(section);
        // An absent section and an absent key both read as an empty string, not as an error.
        if (s == host->ini.end()) return Variant(std::string());
        auto k = s->second.find(key);
        return Variant(k == s->second.end() ? std::string() : k->second);
      });
      // Arguments are section, key, value and path. The value goes into the same map GetIniString
      // reads, so later reads see it. The path is recorded but does not select a map: all files
      // share one set of settings.
      Method("writeinifile", [host](std::span<com::Arg> a) {
        const std::string section = a[0].get().ToString(), key = a[1].get().ToString(),
                          value = a[2].get().ToString();
        host->ini_paths.push_back(a[3].get().ToString());
        host->ini[section][key] = value;
        host->ini_writes.push_back(section + "/" + key + "=" + value);
        return Variant();
      });
      Method("GetTimerInStr", [](std::span<com::Arg> a) {
        const std::string text = a[0].get().ToString(), part = a[1].get().ToString();
        int32_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return Variant(n);
      });
    }
  };
  return Ref<com::IDispatch>::Adopt(new ClassModule(host));
}

Ref<com::IDispatch> MakeAuth(FakeHost& host) {
  struct Auth : FakeObject {
    explicit Auth(FakeHost& h) : FakeObject(h) {
      ++h.auth_objects;
      FakeHost* host = &h;
      Method("InitMainTree", [host](std::span<com::Arg> a) {
        ui::TreeView& tree = Control<ui::TreeView>(a[1].get());
        host->tree_users.push_back(a[2].get().ToString());
        // The connection argument is by reference, so this assignment reaches the caller's
        // variable, even when the tree is already filled.
        if (host->connection_left_by_tree) a[0].get() = Variant(host->connection_left_by_tree);
        // A filled tree is left alone, so a second call adds no duplicate keys, though its user
        // has been recorded.
        if (tree.Count() > 0) return Variant();
        // Nodes are added in list order, so main_tree should name a parent before its children.
        for (const auto& n : host->main_tree) {
          if (n.parent.empty())
            tree.AddNode(std::nullopt, ui::Relationship::Last, n.key, n.text, 1);
          else
            tree.AddNode(n.parent, ui::Relationship::Child, n.key, n.text, 2);
        }
        return Variant();
      });
      // Arguments 0 to 3 are the query, user, title and connection; 4 and 5 are by-reference
      // results; 6 is the list box, 7 the blanks, 8 to 10 optional and 11 the dimission flag.
      Method("EmployeeNode", [host](std::span<com::Arg> a) {
        FakeHost::EmployeeCall call;
        call.sql = a[0].get().ToString();
        call.user = a[1].get().ToString();
        call.title = a[2].get().ToString();
        call.entry_blanks = a[7].get().ToInt16();
        call.trailing_omitted = a[8].missing && a[9].missing && a[10].missing;
        call.dimission = a[11].get().ToBool();
        // Stored before the query runs, so a call whose SQL fails can still be examined.
        host->employee_calls.push_back(call);
        ui::ListBox& list = Control<ui::ListBox>(a[6].get());
        Ref<ado::Connection> cn = QueryAs<ado::Connection>(a[3].get().ToObject());
        Ref<ado::Recordset> rs = cn->Execute(call.sql);
        // Cleared after Execute, so a query that throws leaves the earlier entries in place.
        if (!host->entries_appended) list.Clear();
        // Counts this query's rows, not the list's entries; the two differ when entries_appended
        // keeps older ones.
        int32_t count = 0;
        for (; !rs->Eof(); rs->MoveNext(), ++count)
          list.AddItem(rs->Fields("EmpID").ToString() + "     " + rs->Fields("Employee").ToString());
        a[4].get() = Variant(std::string("查询完毕"));
        a[5].get() = Variant(count);
        return Variant();
      });
    }
  };
  return Ref<com::IDispatch>::Adopt(new Auth(host));
}

Ref<com::IDispatch> MakeLanguage(FakeHost& host) {
  struct Language : FakeObject {
    explicit Language(FakeHost& h) : FakeObject(h) {
      FakeHost* host = &h;
      Method("LoadControlInfo", [host](std::span<com::Arg> a) {
        ui::Form& form = Control<ui::Form>(a[2].get());
        host->language_calls.push_back(
            {a[1].get().ToString(), a[3].get().ToInt16(), form.Name()});
        return Variant();
      });
      Method("ReplaceRes", [](std::span<com::Arg> a) {
        std::string text = a[0].get().ToString();
        const int n = a[1].get().ToInt16();
        for (int i = 1; i <= n; ++i) {
          // Marks have two digits: 1 gives '|01 and 10 gives '|10. Value i is argument 1 + i,
          // after the text and the count.
          const std::string mark = std::string("'|") + (i < 10 ? "0" : "") + std::to_string(i);
          for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), a[1 + i].get().ToString());
        }
        return Variant(text);
      });
    }
  };
  return Ref<com::IDispatch>::Adopt(new Language(host));
}

// Same order as makers in the FakeHost constructor, which pairs the two arrays by index.
const char* kProgIds[] = {"Corekit.Cls_DataBase", "hub_Shared.ClassModule", "hub_Access.Auth",
                          "hub_Locale.cls_Language"};

}  // namespace

std::string CreateHostDatabase(const std::string& folder, const std::string& sql) {
  const std::string path = folder + "/host.db";
  // A file left from an earlier call would already hold the tables and make CREATE TABLE fail.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create " + path);
  try {
    // Collations belong to a connection, not to the file, so this precedes the schema and the
    // caller's rows.
    ado::RegisterHostTextCollation(db);
    Exec(db, kSchema);
    Exec(db, sql);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
  return path;
}

// Opened read-only, so rows a test needs must go in through CreateHostDatabase or a separate
// writable connection.
Ref<ado::Connection> OpenHostDatabase(const std::string& path) {
  Ref<ado::Connection> cn = ado::Connection::Create();
  cn->Open("Provider=SQLite;Data Source=" + path, /*readOnly=*/true);
  return cn;
}

FakeHost::FakeHost(Ref<ado::Connection> cn) : connection(std::move(cn)) {
  using Maker = Ref<com::IDispatch> (*)(FakeHost&);
  const Maker makers[] = {MakeDatabase, MakeClassModule, MakeAuth, MakeLanguage};
  for (int i = 0; i < 4; ++i) {
    const std::string progId = kProgIds[i];
    Maker make = makers[i];
    Guid clsid;
    // Gives each class its own id, with last bytes 0xA0 to 0xA3.
    clsid.bytes[15] = static_cast<uint8_t>(0xA0 + i);
    com::RegisterProcessClass(progId, clsid, [this, progId, make] {
      // Tested at each creation against the lower-case ProgID, so an entry must read
      // "hub_access.auth", not "hub_Access.Auth".
      if (uncreatable.count(Lower(progId)))
        throw RuntimeError(ErrorNumber::kCantCreateObject);
      return make(*this);
    });
  }
}

FakeHost::~FakeHost() {
  // The factories captured this, so they must be gone before the object is.
  for (const char* progId : kProgIds) com::UnregisterProcessClass(progId);
}

ScopedHeadless::ScopedHeadless() : toolkit(std::make_shared<ui::HeadlessToolkit>()) {
  ui::SetCurrentToolkit(toolkit);
}
ScopedHeadless::~ScopedHeadless() { ui::SetCurrentToolkit(nullptr); }

std::vector<std::string> ScopedHeadless::Boxes() const {
  std::vector<std::string> out;
  for (const ui::ShownBox& b : toolkit->Shown())
    out.push_back((b.title ? *b.title : std::string("-")) + "|" + b.text + "|" +
                  std::to_string(static_cast<int>(b.icon)));
  return out;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kq_dialog_XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the folder's real name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}
TempFolder::~TempFolder() {
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace kq::testing

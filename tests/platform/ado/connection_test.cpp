/*
 * Takes a Connection through its life on real SQLite files: opening, refusing, closing, reopening
 * and being held by other objects. The tests that need a database make their own in a temporary
 * place, so they share no state. Commands are accepted only between Open and Close, and an open
 * connection must be closed before it is opened again. Failures are caught with CaughtError and
 * judged by number and wording, and then the connection is checked for what the failure left
 * behind.
 */
#include "platform/ado/connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "platform/ado/ado_error.h"
#include "platform/basic/runtime_error.h"
#include "tests/platform/ado/temp_database.h"

namespace kq::ado {
namespace {

namespace fs = std::filesystem;

using testing::CaughtError;

// The connection must already be open. Reading a count also proves that the opened file is the
// expected one, which IsOpen alone cannot show.
int32_t CountRows(Connection& cn, const std::string& table) {
  return cn.Execute("SELECT count(*) AS n FROM " + table)->Fields("n").ToInt32();
}

TEST(ConnectionOpenTest, OpensAnExistingDatabaseAndKeepsItsConnectionString) {
  testing::SampleDatabase db;
  const std::string text = "Provider=SQLite;Data Source=" + db.path().string();
  auto cn = Connection::Create();
  EXPECT_FALSE(cn->IsOpen());
  EXPECT_EQ(cn->ConnectionString(), "");
  cn->Open(text, true);
  EXPECT_TRUE(cn->IsOpen());
  EXPECT_EQ(cn->ConnectionString(), text);
  EXPECT_EQ(CountRows(*cn, "Persinfo"), 3);
}

TEST(ConnectionOpenTest, ReadsTheDataSourceWhicheverWayItIsWritten) {
  testing::TempFolder folder;
  const fs::path path = folder.path() / "host db; 2024.db";  // a blank and a ";"
  // The file is built without a Connection, because Open refuses a path that does not exist.
  testing::RunSqlDirectly(path, "CREATE TABLE t (a); INSERT INTO t VALUES (1);");
  // The path has to be quoted in each form: without quotes its ";" would end the value at "host
  // db". The forms vary the kind of quote, the order of the entries and the letter case.
  const std::string forms[] = {
      "Provider=SQLite;Data Source=\"" + path.string() + "\"",
      "  provider = sqlite ;  DATA SOURCE = '" + path.string() + "'  ;",
      "Data Source=\"" + path.string() + "\";Provider=SQLITE",
  };
  for (const std::string& text : forms) {
    SCOPED_TRACE(text);
    auto cn = Connection::Create();
    cn->Open(text, true);
    EXPECT_EQ(CountRows(*cn, "t"), 1);
  }
}

TEST(ConnectionOpenTest, RefusesWhatItCannotOpenAndNamesIt) {
  testing::TempFolder folder;
  const fs::path missing = folder.path() / "missing.db";
  // SQLite puts off reading a file until it is first used, so a failure already at Open shows that
  // Open reads from the file and does not just take a handle.
  const fs::path notDb = folder.path() / "notes.db";
  { std::ofstream(notDb) << "these are not the pages of a database, only some text\n"; }
  struct Case {
    std::string text;
    int32_t number;
    std::string named;  // must appear in the description
  };
  // The provider is judged before the file: an unknown provider with a missing file reports the
  // provider. Names must match in full, so SQLite3 is not taken for SQLite. The "file:" form is
  // treated as a plain path, since as a URI its mode would create the file.
  const Case cases[] = {
      {"Provider=SQLite;Data Source=" + missing.string(), AdoError::kOpenFailed, missing.string()},
      {"Provider=SQLite;Data Source=" + folder.path().string(), AdoError::kOpenFailed,
       folder.path().string()},
      {"Provider=SQLite;Data Source=" + notDb.string(), AdoError::kOpenFailed,
       "file is not a database"},
      {"Provider=SQLite;Data Source=file:" + missing.string() + "?mode=rwc", AdoError::kOpenFailed,
       "does not exist"},
      {"Provider=SQLite", AdoError::kOpenFailed, "Data Source"},
      {"Provider=SQLite;Data Source=", AdoError::kOpenFailed, "Data Source"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + missing.string(),
       AdoError::kProviderNotFound, "'Microsoft.Jet.OLEDB.4.0'"},
      {"Provider=SQLite3;Data Source=x", AdoError::kProviderNotFound, "'SQLite3'"},
      {"Data Source=" + missing.string(), AdoError::kProviderNotFound, "Provider"},
      {"Provider=SQLite;" + missing.string(), AdoError::kOpenFailed, "has no '='"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto cn = Connection::Create();
    // Opened as writable, the mode in which a missing file could be created by mistake.
    const RuntimeError e = CaughtError([&] { cn->Open(c.text, false); });
    EXPECT_EQ(e.number(), c.number);
    EXPECT_NE(e.description().find(c.named), std::string::npos) << e.description();
    EXPECT_FALSE(cn->IsOpen());
    // A failed Open leaves the object as it was before the call: closed and without a connection
    // string.
    EXPECT_EQ(cn->ConnectionString(), "");
    EXPECT_EQ(CaughtError([&] { cn->Execute("SELECT 1"); }).number(), AdoError::kObjectClosed);
  }
  // Nothing was created on the way, not even by the URI form.
  EXPECT_FALSE(fs::exists(missing));
  // The one entry is notes.db, so this also catches files under names the test does not know.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// An empty file is a database without tables: the host's tools may start from one.
TEST(ConnectionOpenTest, AnEmptyFileIsAnEmptyDatabase) {
  testing::TempFolder folder;
  const fs::path path = folder.path() / "new.db";
  { std::ofstream{path}; }
  auto cn = Connection::Create();
  cn->Open("Provider=SQLite;Data Source=" + path.string(), false);
  // The HOSTTEXT collation is available without further setup, so Open must have registered it on
  // this connection. It lets 'ABC' match the stored "Abc " below.
  cn->Execute("CREATE TABLE t (a TEXT COLLATE HOSTTEXT)");
  cn->Execute("INSERT INTO t VALUES (?)", {"Abc "});
  EXPECT_EQ(cn->Execute("SELECT a FROM t WHERE a = 'ABC'")->RecordCount(), 1);
}

TEST(ConnectionOpenTest, OpenCloseAndReopen) {
  testing::SampleDatabase db;
  auto cn = Connection::Create();
  cn->Open(db.connectionString(), true);
  // The second Open is refused even though it asks for the same database, and the first one stays
  // in force.
  const RuntimeError twice = CaughtError([&] { cn->Open(db.connectionString(), true); });
  EXPECT_EQ(twice.number(), AdoError::kObjectOpen);
  EXPECT_EQ(twice.description(), "Operation is not allowed when the object is open.");
  EXPECT_TRUE(cn->IsOpen());

  cn->Close();
  EXPECT_FALSE(cn->IsOpen());
  const RuntimeError closed = CaughtError([&] { cn->Execute("SELECT 1"); });
  EXPECT_EQ(closed.number(), AdoError::kObjectClosed);
  EXPECT_EQ(closed.description(), "Operation is not allowed when the object is closed.");
  cn->Close();  // closing twice is harmless

  // Close ends the session but not the object, so the same connection can be opened again.
  cn->Open(db.connectionString(), true);
  EXPECT_EQ(CountRows(*cn, "Persinfo"), 3);
}

TEST(ConnectionOpenTest, TravelsInsideAVariant) {
  testing::SampleDatabase db;
  Variant held;
  {
    auto cn = Connection::Create();
    cn->Open(db.connectionString(), true);
    // When cn goes out of scope, the variant holds the only reference. The connection must stay
    // open through it alone.
    held = Variant(cn);
  }
  Ref<Connection> back = QueryAs<Connection>(held.ToObject());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ConnectionString(), db.connectionString());
  EXPECT_EQ(CountRows(*back, "Persinfo"), 3);
  // Asking for a type the object does not have gives an empty reference, not an error.
  EXPECT_FALSE(QueryAs<Recordset>(held.ToObject()));
  // By the rules of COM, a successful QueryInterface adds a reference that the caller must give
  // back, hence the Release below. Asking for IUnknown must give the same pointer each time, as it
  // serves as the object's identity.
  IUnknown* unknown = back->QueryInterface(IID_IUnknown);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(back.get()));
  if (unknown) unknown->Release();
}

#ifndef KQ_HAVE_MARIADB
// Compiled only when MariaDB support is left out. The number is the one for an unknown provider,
// so only the description tells the user that the name is right but the build lacks it.
TEST(ConnectionOpenTest, SaysWhenTheServerProviderIsNotBuiltIn) {
  auto cn = Connection::Create();
  const auto e =
      CaughtError([&] { cn->Open("Provider=MariaDB;Server=db;Database=kq;Password=pw", true); });
  EXPECT_EQ(e.number(), AdoError::kProviderNotFound);
  EXPECT_NE(e.description().find("not built into this system"), std::string::npos);
  EXPECT_FALSE(cn->IsOpen());
}
#endif

}  // namespace
}  // namespace kq::ado

// Another program's write lock on the database: waited out while it lasts moments, reported
// as a busy database (never as a rejected command) when it outlasts the wait.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "platform/ado/ado_error.h"
#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "tests/platform/ado/temp_database.h"

namespace kq::ado {
namespace {

using testing::CaughtError;

// A second connection of the test's own that holds the file locked for writing until
// released.
class WriteLock {
 public:
  // BEGIN EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first read or
  // write. The checks are EXPECT because ASSERT returns from the function and cannot be used in a
  // constructor.
  explicit WriteLock(const std::filesystem::path& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~WriteLock() { Release(); }
  // Clearing db_ makes a second call do nothing, so the destructor can follow an explicit Release.
  void Release() {
    if (!db_) return;
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(BusyDatabaseTest, ALockOfAMomentIsWaitedOut) {
  testing::SampleDatabase db;
  auto cn = Connection::Create();
  cn->Open(db.connectionString(), true);
  WriteLock lock(db.path());
  // The connection is already open, so it is the query that meets the lock, for about 300 ms.
  // EXPECT_NO_THROW keeps a failure from skipping join, since destroying a joinable thread ends
  // the process.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    lock.Release();
  });
  int32_t count = -1;
  EXPECT_NO_THROW(count = cn->Execute("SELECT count(*) AS n FROM Persinfo")->Fields("n").ToInt32());
  release.join();
  EXPECT_EQ(count, 3);
}

TEST(BusyDatabaseTest, ALockThatOutlastsTheWaitIsABusyDatabase) {
  testing::SampleDatabase db;
  auto cn = Connection::Create();
  // A wait of 100 ms keeps the test short. The lower bound below is 90 ms, which leaves room for
  // timer rounding but still fails if the error comes back without waiting.
  cn->Open(db.connectionString() + ";Busy Timeout=100", true);
  WriteLock lock(db.path());
  const auto started = std::chrono::steady_clock::now();
  const RuntimeError e = CaughtError([&] { cn->Execute("SELECT count(*) FROM Persinfo"); });
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(90));
  EXPECT_EQ(e.number(), AdoError::kDatabaseBusy);
  EXPECT_TRUE(IsDatabaseUnavailable(e));
  EXPECT_NE(e.description().find("The database is busy"), std::string::npos) << e.description();

  // Opening while the lock lasts is busy too, not "cannot be read".
  auto other = Connection::Create();
  const RuntimeError atOpen =
      CaughtError([&] { other->Open(db.connectionString() + ";Busy Timeout=50", true); });
  EXPECT_EQ(atOpen.number(), AdoError::kDatabaseBusy) << atOpen.description();

  lock.Release();
  // The connection that reported busy is used again without reopening, so the error must not have
  // left it unusable.
  EXPECT_EQ(cn->Execute("SELECT count(*) AS n FROM Persinfo")->Fields("n").ToInt32(), 3);
}

TEST(BusyDatabaseTest, ARejectedCommandStaysARejectedCommand) {
  testing::SampleDatabase db;
  auto cn = Connection::Create();
  cn->Open(db.connectionString(), true);
  // No lock is held here. The unknown column must give kCommandFailed, which callers can tell from
  // an unavailable database.
  const RuntimeError e = CaughtError([&] { cn->Execute("SELECT nope FROM Persinfo"); });
  EXPECT_EQ(e.number(), AdoError::kCommandFailed);
  EXPECT_FALSE(IsDatabaseUnavailable(e));
}

TEST(BusyDatabaseTest, ABusyTimeoutThatIsNotANumberIsRefused) {
  testing::SampleDatabase db;
  // A negative number, a number with a unit and an empty value are refused like plain text. Open
  // must fail and name the setting, not fall back to a default wait.
  for (const char* value : {"soon", "-1", "5s", ""}) {
    auto cn = Connection::Create();
    const RuntimeError e = CaughtError(
        [&] { cn->Open(db.connectionString() + ";Busy Timeout=" + value, true); });
    EXPECT_EQ(e.number(), AdoError::kOpenFailed) << value;
    EXPECT_NE(e.description().find("Busy Timeout"), std::string::npos) << e.description();
  }
}

}  // namespace
}  // namespace kq::ado

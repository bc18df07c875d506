#include "platform/ado/read_snapshot.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/ado/ado_error.h"
#include "platform/basic/runtime_error.h"
#include "tests/platform/ado/temp_database.h"

namespace kq::ado {
namespace {

using testing::CaughtError;

class ReadSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RunSqlDirectly(path(), "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);");
    reader_ = Open(true);
    writer_ = Open(false, ";Busy Timeout=50");
  }
  std::filesystem::path path() const { return folder_.path() / "host.db"; }
  Ref<Connection> Open(bool readOnly, const std::string& options = "") {
    Ref<Connection> cn = Connection::Create();
    cn->Open("Provider=SQLite;Data Source=" + path().string() + options, readOnly);
    return cn;
  }
  int32_t Count(Connection& cn) { return cn.Execute("SELECT count(*) FROM t")->Fields(0).ToInt32(); }

  testing::TempFolder folder_;
  Ref<Connection> reader_, writer_;
};

// The reader's queries see the rows as they were at its first query, and a writer cannot
// change them under it; once it ends, the writer can, and the reader sees it.
TEST_F(ReadSnapshotTest, QueriesReadOneStateUntilItEnds) {
  {
    const ReadSnapshot snapshot(*reader_);
    EXPECT_EQ(Count(*reader_), 1);
    const RuntimeError e = CaughtError([&] { writer_->Execute("INSERT INTO t VALUES (2)"); });
    EXPECT_EQ(e.number(), AdoError::kDatabaseBusy);
    EXPECT_NE(e.description().find("(database is locked)"), std::string::npos) << e.description();
    EXPECT_EQ(Count(*reader_), 1);
  }
  writer_->Execute("INSERT INTO t VALUES (2)");
  EXPECT_EQ(Count(*reader_), 2);
}

// Inside the caller's own transaction it does nothing: the caller still decides its end.
TEST_F(ReadSnapshotTest, LeavesTheCallersTransactionAlone) {
  writer_->Execute("BEGIN");
  writer_->Execute("INSERT INTO t VALUES (2)");
  {
    const ReadSnapshot snapshot(*writer_);
    EXPECT_EQ(Count(*writer_), 2);
  }
  writer_->Execute("ROLLBACK");
  EXPECT_EQ(Count(*writer_), 1);
}

TEST_F(ReadSnapshotTest, OnlyTheOutermostOfNestedSnapshotsEndsIt) {
  std::optional<ReadSnapshot> outer(std::in_place, *reader_);
  {
    const ReadSnapshot inner(*reader_);
    EXPECT_EQ(Count(*reader_), 1);
  }
  EXPECT_THROW(writer_->Execute("INSERT INTO t VALUES (2)"), RuntimeError);
  outer.reset();
  writer_->Execute("INSERT INTO t VALUES (2)");
  EXPECT_EQ(Count(*reader_), 2);
}

// Closed before it begins or while it lasts, the connection is left as closed.
TEST_F(ReadSnapshotTest, AClosedConnectionIsLeftClosed) {
  {
    const ReadSnapshot snapshot(*reader_);
    EXPECT_EQ(Count(*reader_), 1);
    reader_->Close();
    writer_->Execute("INSERT INTO t VALUES (2)");
  }
  EXPECT_FALSE(reader_->IsOpen());
  { const ReadSnapshot snapshot(*reader_); }
  EXPECT_FALSE(reader_->IsOpen());
  reader_->Open("Provider=SQLite;Data Source=" + path().string(), true);
  EXPECT_EQ(Count(*reader_), 2);
}

}  // namespace
}  // namespace kq::ado

/*
 * Gives the database tests a folder of their own and a short way to read a database. A test
 * derives from the folder fixture, opens a file with OpenDatabase and compares what Query returns
 * with literal rows of text.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ado/connection.h"

namespace kq::host::testing {

// A fresh folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
 protected:
  // The name joins process, suite and test, so tests do not meet in one folder. Clearing it first
  // removes what an aborted run may have left.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("kq_host_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
            info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

using Rows = std::vector<std::vector<std::string>>;

// Every value of every row as text ("<null>" for Null).
inline Rows Query(ado::Connection& c, const std::string& sql,
                  const std::vector<std::string>& parameters = {}) {
  auto r = c.Execute(sql, parameters);
  Rows rows;
  for (; !r->Eof(); r->MoveNext()) {
    std::vector<std::string> row;
    for (int32_t i = 0; i < r->FieldCount(); ++i) {
      Variant v = r->Fields(i);
      row.push_back(v.IsNull() ? "<null>" : v.ToString());
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Opened read-only, so a check cannot change the data it examines.
inline Ref<ado::Connection> OpenDatabase(const std::string& path) {
  auto c = ado::Connection::Create();
  c->Open("Provider=SQLite;Data Source=" + path, /*readOnly=*/true);
  return c;
}

}  // namespace kq::host::testing

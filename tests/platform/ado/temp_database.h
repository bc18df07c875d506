#pragma once
// A database file of its own for each test, made with sqlite3 directly so that the code under
// test only ever reads what another program wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ado/host_text_collation.h"
#include "platform/basic/runtime_error.h"
#include "tests/platform/ado/caught_error.h"
#include "tests/support/test_paths.h"

namespace kq::ado::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kq_ado_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `sql` (any number of statements) on the file at `path`, creating it when needed.
inline void RunSqlDirectly(const std::filesystem::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  RegisterHostTextCollation(db);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// The fixture host_sample.sql in a fresh file.
class SampleDatabase {
 public:
  SampleDatabase() {
    RunSqlDirectly(path(), ReadFile(std::filesystem::path(kq::test::SourceDir()) /
                                    "tests/platform/ado/fixtures/host_sample.sql"));
  }
  std::filesystem::path path() const { return folder_.path() / "host.db"; }
  std::string connectionString() const { return "Provider=SQLite;Data Source=" + path().string(); }
  const TempFolder& folder() const { return folder_; }

 private:
  TempFolder folder_;
};

}  // namespace kq::ado::testing

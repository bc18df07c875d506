#pragma once
// A fixture for tests that run kqhost as a user does: a fresh installation with generated
// data, made by `kqhost init` in a folder of the test's own, its database open for reading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ado/connection.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/support/test_paths.h"

namespace kq::e2e {

class InstallationTest : public ::testing::Test {
 protected:
  using Result = xls::testing::CommandResult;

  static std::string Kqhost() { return kq::test::BinDir() + "/kqhost"; }

  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kq_e2e_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    const Result init = xls::testing::RunCommand(Kqhost() + " init " +
                                                 xls::testing::Quote(dir_.string()) +
                                                 " --seed 11 --employees 30");
    ASSERT_EQ(init.status, 0) << init.output;
    db_ = ado::Connection::Create();
    db_->Open("Provider=SQLite;Data Source=" + (dir_ / "system" / "host.db").string(), true);
  }
  void TearDown() override {
    if (db_) db_->Close();
    std::filesystem::remove_all(dir_);
  }

  // `kqhost run` on the installation with `script` read from a file.
  Result RunScript(const std::string& script) {
    const std::filesystem::path file = dir_ / "script.txt";
    std::ofstream(file) << script;
    return xls::testing::RunCommand(Kqhost() + " run " + xls::testing::Quote(dir_.string()) +
                                    " " + xls::testing::Quote(file.string()));
  }

  std::filesystem::path dir_;
  Ref<ado::Connection> db_;
};

}  // namespace kq::e2e

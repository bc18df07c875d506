#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/basic/runtime_error.h"

namespace kq::com::testing {

// A fresh folder under the test temp folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kq_com_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp failed for " << tmpl;
    path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// Points KQ_REGISTRY at `file` for the life of the object.
class RegistryEnvironment {
 public:
  explicit RegistryEnvironment(const std::filesystem::path& file) {
    if (const char* old = getenv("KQ_REGISTRY")) old_ = old, hadOld_ = true;
    setenv("KQ_REGISTRY", file.c_str(), 1);
  }
  ~RegistryEnvironment() {
    if (hadOld_)
      setenv("KQ_REGISTRY", old_.c_str(), 1);
    else
      unsetenv("KQ_REGISTRY");
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

// The error `call` raised, or number 0 when it raised none.
inline RuntimeError ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RuntimeError& e) {
    return e;
  }
  return RuntimeError(0, "");
}

}  // namespace kq::com::testing

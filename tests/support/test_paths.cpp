/*
 * Each path macro becomes a static string, built on the first call.
 */
#include "tests/support/test_paths.h"

namespace kq::test {

const std::string& SourceDir() {
  static const std::string dir = KQ_SOURCE_DIR;
  return dir;
}

const std::string& BinDir() {
  static const std::string dir = KQ_BIN_DIR;
  return dir;
}

}  // namespace kq::test

#pragma once
#include <string>

namespace kq::test {

// Where the tests find the tree and the build. Only test_paths.cpp is compiled with the two
// paths, so that every other object of the tests is the same in any work tree and the
// compiler cache serves it to all of them.

// The top of the source tree the tests were built from.
const std::string& SourceDir();
// The build's bin folder: every program, library and test of the build.
const std::string& BinDir();

}  // namespace kq::test

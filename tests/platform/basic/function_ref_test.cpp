/*
 * Checks that a FunctionRef runs the caller's own callable, changing its state in place, and that
 * it converts results while passing arguments through by reference.
 */
#include "platform/basic/function_ref.h"

#include <gtest/gtest.h>

#include <string>

namespace kq {
namespace {

int Twice(FunctionRef<int(int)> f, int v) { return f(f(v)); }

TEST(FunctionRef, CallsTheCallableItBorrowsWithItsState) {
  int calls = 0;
  // The lambda triples its argument, so f(f(2)) goes 2, 6, 18.
  EXPECT_EQ(Twice([&](int v) { ++calls; return v * 3; }, 2), 18);
  EXPECT_EQ(calls, 2) << "the lambda's own captures are the ones changed";

  struct Counter {
    int base;
    int operator()(int v) { return base += v; }
  } counter{10};
  // The first call makes base 10 + 1 = 11, the second adds that 11 to it.
  EXPECT_EQ(Twice(counter, 1), 22) << "11, then 11 + 11";
  EXPECT_EQ(counter.base, 22) << "borrowed, not copied";
}

TEST(FunctionRef, ConvertsResultsAndTakesArgumentsByReference) {
  std::string seen;
  auto append = [&](const std::string& s) -> const char* {
    seen += s;
    return "done";
  };
  FunctionRef<std::string(const std::string&)> f = append;
  EXPECT_EQ(f("ab"), "done");
  EXPECT_EQ(f("c"), "done");
  EXPECT_EQ(seen, "abc");
}

}  // namespace
}  // namespace kq

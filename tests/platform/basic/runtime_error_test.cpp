/*
 * Checks the exception that carries a numbered runtime error. A table covers numbers with their
 * standard descriptions, and a second test covers a description supplied by the thrower. In both
 * cases the text from what() is the number, a colon and the description.
 */
#include "platform/basic/runtime_error.h"

#include <gtest/gtest.h>

namespace kq {
namespace {

// The last two rows share one text: 31999 has no description of its own and gets the same general
// wording as 1004.
TEST(RuntimeErrorTest, StandardNumbersCarryTheRuntimesDescriptions) {
  const struct {
    int32_t number;
    const char* description;
  } cases[] = {
      {5, "Invalid procedure call or argument"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {11, "Division by zero"},
      {13, "Type mismatch"},
      {53, "File not found"},
      {58, "File already exists"},
      {61, "Disk full"},
      {70, "Permission denied"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {91, "Object variable or With block variable not set"},
      {94, "Invalid use of Null"},
      {424, "Object required"},
      {429, "ActiveX component can't create object"},
      {438, "Object doesn't support this property or method"},
      {449, "Argument not optional"},
      {450, "Wrong number of arguments or invalid property assignment"},
      {1004, "Application-defined or object-defined error"},
      {31999, "Application-defined or object-defined error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StandardDescription(c.number), c.description) << c.number;
    // Built from the number alone, the exception has to look up the same description as the free
    // function, so 13 gives a what() of "13:Type mismatch".
    const RuntimeError e(c.number);
    EXPECT_EQ(e.number(), c.number);
    EXPECT_EQ(e.description(), c.description);
    EXPECT_EQ(std::string(e.what()), std::to_string(c.number) + ":" + c.description);
  }
}

TEST(RuntimeErrorTest, OwnDescriptionIsKeptAndCaughtAsStdException) {
  try {
    throw RuntimeError(ErrorNumber::kApplication, "Unable to get the Range property");
  } catch (const std::exception& e) {
    // Catching by reference keeps the dynamic type, so the cast can recover the number and
    // description from a plain std::exception handler.
    const auto* r = dynamic_cast<const RuntimeError*>(&e);
    // Has to be an ASSERT, since the lines below dereference the pointer.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->number(), 1004);
    EXPECT_EQ(r->description(), "Unable to get the Range property");
    EXPECT_STREQ(e.what(), "1004:Unable to get the Range property");
  }
}

}  // namespace
}  // namespace kq

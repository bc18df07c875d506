// Late-bound calls that the runtime refuses: the spreadsheet application answers them with
// the same numbers and texts as any other automation object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "platform/com/dispatch_object.h"
#include "platform/excel/application.h"
#include "platform/excel/desktop.h"
#include "tests/platform/excel/excel_fixture.h"

namespace kq::excel {
namespace {

using com::Arg;
using com::InvokeKind;

// An automation object of another kind with members of the same names and shapes.
class Lookalike final : public com::DispatchObject {
 public:
  // Visible is registered once for reading and once for assigning, under the same name; Quit takes
  // no arguments and does nothing. Argument errors seen on this object therefore come from the
  // shared dispatch code, not from these handlers.
  Lookalike() {
    AddPropertyGet("Visible", [this](std::span<Arg>) { return Variant(visible_); });
    AddPropertyPut("Visible", [this](std::span<Arg> args) {
      visible_ = com::ArgAt(args, 0).ToBool();
      return Variant();
    });
    AddMethod("Quit", com::Arity{}, [](std::span<Arg>) { return Variant(); });
  }

 private:
  bool visible_ = false;
};

// Applications here are made by ProgID and not by a fixture, so closing everything on the desktop
// after a test is the cleanup.
class LateBindingTest : public ::testing::Test {
 protected:
  void TearDown() override { Desktop::Instance().CloseAll(); }
};

// A number of 0 in the table means the call must succeed. Wrong counts give 450, an argument
// marked as missing gives 449 and an unknown name gives 438. The last row shows that names match
// regardless of case.
TEST_F(LateBindingTest, WrongArgumentCountsAreRefusedAsByEveryAutomationObject) {
  const struct {
    const char* name;
    InvokeKind kind;
    std::vector<Arg> args;
    int32_t number;
  } cases[] = {
      {"Visible", InvokeKind::PropertyPut, {}, 450},
      {"Visible", InvokeKind::PropertyPut, {Arg::ByVal(true), Arg::ByVal(true)}, 450},
      {"Visible", InvokeKind::PropertyGet, {Arg::ByVal(1)}, 450},
      {"Visible", InvokeKind::Method, {Arg::ByVal(1)}, 450},
      {"Quit", InvokeKind::Method, {Arg::ByVal(1)}, 450},
      {"Quit", InvokeKind::PropertyPut, {Arg::ByVal(true)}, 450},
      {"Visible", InvokeKind::PropertyPut, {Arg::Missing()}, 449},
      {"Calculate", InvokeKind::Method, {}, 438},
      {"visible", InvokeKind::PropertyGet, {}, 0},
  };
  // Adopt takes over the reference that a new object starts with, without adding another. Nine
  // cases on two objects make 18 calls, and both objects must give the same number and text.
  const Ref<com::IDispatch> objects[] = {com::CreateObject("Excel.Application"),
                                         Ref<com::IDispatch>::Adopt(new Lookalike)};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.args.size()) + " arguments");
    const std::string expected = c.number ? StandardDescription(c.number) : "";
    for (const Ref<com::IDispatch>& object : objects) {
      // The call gets a writable span, so each object receives a fresh copy and cannot alter the
      // arguments the next one sees.
      std::vector<Arg> args = c.args;
      const RuntimeError r =
          RaisedError([&] { com::CallByName(object, c.name, c.kind, std::span<Arg>(args)); });
      EXPECT_EQ(r.number(), c.number);
      EXPECT_EQ(r.description(), expected);
    }
  }
  // This is the same application the refused calls were made on. Several of them carried True for
  // Visible or named Quit, so a call that raised its error only after acting would show here.
  Ref<Application> app = QueryAs<Application>(objects[0]);
  ASSERT_TRUE(app);
  EXPECT_FALSE(app->Visible()) << "a refused assignment changed nothing";
  EXPECT_FALSE(app->HasQuit()) << "a refused Quit did not quit";
}

// Values of a kind that is no object give 424, while an object reference that points to nothing
// gives 91. A ProgID held as text counts as text: it is not looked up to create an object.
TEST_F(LateBindingTest, WhatHoldsNoObjectCannotBeCalled) {
  const struct {
    const char* what;
    Variant value;
    int32_t number;
  } cases[] = {
      {"Empty", Variant(), 424},
      {"Null", Variant::MakeNull(), 424},
      {"a number", Variant(1), 424},
      {"a ProgID as text", Variant("Excel.Application"), 424},
      {"Nothing", Variant(Ref<IUnknown>()), 91},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RuntimeError r = RaisedError([&] { com::AsDispatch(c.value); });
    EXPECT_EQ(r.number(), c.number);
    EXPECT_EQ(r.description(), StandardDescription(c.number));
  }
  // Calling through a null reference directly gives the same 91 as converting Nothing, so a caller
  // sees one error whichever step meets it first.
  const RuntimeError unset = RaisedError(
      [] { com::CallByName(Ref<com::IDispatch>(), "Visible", InvokeKind::PropertyGet, {}); });
  EXPECT_EQ(unset.number(), 91);
  EXPECT_EQ(unset.description(), StandardDescription(91));
  // Both kinds of object are objects to the runtime.
  EXPECT_TRUE(com::AsDispatch(Variant(com::CreateObject("Excel.Application"))));
  EXPECT_TRUE(com::AsDispatch(Variant(Ref<com::IDispatch>::Adopt(new Lookalike))));
}

}  // namespace
}  // namespace kq::excel

/*
 * Follows CreateObject from a ProgID to a live object, first through classes registered inside the
 * process, then through the registry file and the library it names. Each way this can fail must
 * raise error 429 with a text that says what was missing. CallByName and AsDispatch, which callers
 * use on the result, are checked for their own error numbers. Process classes outlive a test, so
 * the test that registers one also removes it.
 */
#include "platform/com/create_object.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/basic/ref_counted.h"
#include "platform/basic/runtime_error.h"
#include "platform/com/dispatch_object.h"
#include "tests/platform/com/test_support.h"
#include "tests/support/test_paths.h"

namespace kq::com {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::RegistryEnvironment;
using testing::TempFolder;
using testing::WriteText;

// The smallest automation object these tests need: its one readable property tells which factory
// made it.
class Named final : public DispatchObject {
 public:
  explicit Named(std::string name) {
    // The name is captured by value, since the parameter is gone once the constructor returns.
    AddPropertyGet("Name", [name](std::span<Arg>) { return Variant(name); });
  }
};

// An object that is no automation object.
class PlainUnknown final : public RefCounted<IUnknown> {
 public:
  // The empty list adds no interface, so a query for IDispatch finds nothing and AsDispatch has to
  // refuse the object.
  IUnknown* QueryInterface(const Guid& iid) override { return AnswerIf(iid, {}); }
};

class CreateObjectTest : public ::testing::Test {
 protected:
  // Keep this order: members are built top to bottom, registryFile needs the path of tmp, and env
  // needs registryFile. The file itself does not exist until a test writes it.
  TempFolder tmp;
  fs::path registryFile = tmp.path() / "registry";
  RegistryEnvironment env{registryFile};
};

TEST_F(CreateObjectTest, ProcessClassesAreFoundIgnoringLetterCaseAndCanBeReplaced) {
  const Guid clsid = Guid::Parse("{40000000-0000-0000-0000-000000000001}");
  // Adopt takes over the reference that new starts with; sharing it instead would leave one
  // reference too many and leak the object.
  RegisterProcessClass("Test.Sheet", clsid,
                       [] { return Ref<IDispatch>::Adopt(new Named("first")); });
  EXPECT_EQ(CallByName(CreateObject("test.sheet"), "Name", InvokeKind::PropertyGet).ToString(),
            "first");
  // The same name in other letters replaces the first factory, so "second" must be what the next
  // lookup finds.
  RegisterProcessClass("TEST.SHEET", clsid,
                       [] { return Ref<IDispatch>::Adopt(new Named("second")); });
  EXPECT_EQ(CallByName(CreateObject("Test.Sheet"), "name", InvokeKind::PropertyGet).ToString(),
            "second");
  // Each call makes a new object.
  EXPECT_NE(CreateObject("Test.Sheet").get(), CreateObject("Test.Sheet").get());
  UnregisterProcessClass("test.SHEET");
  // With the class gone the search goes on to the registry file, which was never written, and ends
  // in 429.
  EXPECT_EQ(ErrorOf([] { CreateObject("Test.Sheet"); }).number(), 429);
}

TEST_F(CreateObjectTest, UnknownProgIdRaises429NamingItAndTheRegistry) {
  WriteText(registryFile, "# nothing registered\n");
  const std::string expected = "ActiveX component can't create object: \"No.Such.Thing\" is not registered in " +
                               fs::path(registryFile).string();
  RuntimeError e = ErrorOf([] { CreateObject("No.Such.Thing"); });
  EXPECT_EQ(e.number(), 429);
  EXPECT_EQ(e.description(), expected);
  // A missing file must give the very same message as one without the entry, so both checks share
  // one expected text.
  fs::remove(registryFile);  // a registry that does not exist yet knows nothing either
  e = ErrorOf([] { CreateObject("No.Such.Thing"); });
  EXPECT_EQ(e.number(), 429);
  EXPECT_EQ(e.description(), expected);
}

TEST_F(CreateObjectTest, UnreadableRegistryRaises429NamingTheFileAndLine) {
  WriteText(registryFile, "ProgID\\x.KQ\\CLSID={50000000-0000-0000-0000-000000000001}\ngarbage\n");
  RuntimeError e = ErrorOf([] { CreateObject("x.KQ"); });
  EXPECT_EQ(e.number(), 429);
  EXPECT_NE(e.description().find(registryFile.string() + ", line 2"), std::string::npos)
      << e.description();
}

TEST_F(CreateObjectTest, LibraryThatCannotServeRaises429NamingItAndTheReason) {
  const fs::path notElf = tmp.path() / "libnot_elf.so";
  WriteText(notElf, "this is not a shared object");
  // A real shared library that loads, so the failure comes one step later, at the search for its
  // entry point.
  const std::string noEntry = kq::test::BinDir() + "/libkq_basic.so";
  struct Case {
    std::string library;
    std::string reason;  // part of the loader's or our message
  };
  // The cases fail at successive steps: the file is not there, it is not a library, it lacks the
  // entry point, or no path is given at all.
  const Case cases[] = {
      {(tmp.path() / "missing" / "libgone.so").string(), "No such file or directory"},
      {notElf.string(), "file too short"},
      {noEntry, "has no DllGetClassObject"},
      {"", "names no library"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    // The ProgID leads to a class id and that to the library, so only the last link is broken
    // here.
    WriteText(registryFile,
              "ProgID\\broken.KQ\\CLSID={50000000-0000-0000-0000-000000000001}\n"
              "CLSID\\{50000000-0000-0000-0000-000000000001}=KQ\n"
              "CLSID\\{50000000-0000-0000-0000-000000000001}\\InprocServer32=" +
                  c.library + "\n");
    RuntimeError e = ErrorOf([] { CreateObject("broken.KQ"); });
    EXPECT_EQ(e.number(), 429);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(e.description().rfind("ActiveX component can't create object: ", 0), 0u)
        << e.description();
    EXPECT_NE(e.description().find(c.library), std::string::npos) << e.description();
    EXPECT_NE(e.description().find(c.reason), std::string::npos) << e.description();
  }
}

TEST_F(CreateObjectTest, CallByNameNeedsAnObject) {
  // An empty reference gives 91, while a real object without the member gives 438 below.
  EXPECT_EQ(ErrorOf([] { CallByName(Ref<IDispatch>(), "Name", InvokeKind::PropertyGet); }).number(),
            91);
  auto obj = Ref<IDispatch>::Adopt(new Named("n"));
  EXPECT_EQ(ErrorOf([&] { CallByName(obj, "Nope", InvokeKind::Method); }).number(), 438);
}

TEST_F(CreateObjectTest, AsDispatchTellsWhatTheValueHolds) {
  auto named = Ref<IDispatch>::Adopt(new Named("held"));
  Variant holding(named);
  // AsDispatch must hand back the same object, not a wrapper around it.
  EXPECT_EQ(AsDispatch(holding).get(), named.get());
  EXPECT_EQ(CallByName(AsDispatch(holding), "Name", InvokeKind::PropertyGet).ToString(), "held");

  // Three kinds of failure stay apart: 424 for a value that is no object, 91 for an object Variant
  // holding nothing, 438 for an object without automation.
  EXPECT_EQ(ErrorOf([] { AsDispatch(Variant("text")); }).number(), 424);
  EXPECT_EQ(ErrorOf([] { AsDispatch(Variant()); }).number(), 424);
  EXPECT_EQ(ErrorOf([] { AsDispatch(Variant(Ref<IUnknown>())); }).number(), 91);
  auto plain = Ref<IUnknown>::Adopt(new PlainUnknown);
  EXPECT_EQ(ErrorOf([&] { AsDispatch(Variant(plain)); }).number(), 438);
}

}  // namespace
}  // namespace kq::com

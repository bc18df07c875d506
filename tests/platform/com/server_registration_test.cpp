/*
 * Checks how the description of a class is spread over CLSID, ProgID, TypeLib and Interface keys
 * and put together again. WriteClass fills a loaded registry, the Find functions rebuild the
 * structures from its text, and RemoveClass takes the entries out; the file changes only when a
 * test calls Save. Tests that need a class start from SampleClass, which builds a new value on
 * each call, so a test can alter its copy and still compare with the original.
 */
#include "platform/com/server_registration.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/basic/runtime_error.h"
#include "tests/platform/com/test_support.h"

namespace kq::com {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

ClassRegistration SampleClass() {
  ClassRegistration reg;
  reg.clsid = Guid::Parse("{10000000-0000-0000-0000-000000000001}");
  reg.className = "KQ";
  reg.progId = "sample.KQ";
  reg.libraryPath = "/opt/kq/bin/libsample.so";
  reg.threadingModel = "Apartment";
  // The version numbers 1 and 0 become the key segment "1.0" below the library's identifier.
  reg.typeLib = TypeLibInfo{"sample", Guid::Parse("{10000000-0000-0000-0000-000000000002}"), 1, 0,
                            "/opt/kq/bin/libsample.so"};
  // The three true values come back as the words "hidden dual oleautomation" in the interface's
  // Flags entry.
  reg.defaultInterface =
      InterfaceInfo{"_KQ", Guid::Parse("{10000000-0000-0000-0000-000000000003}"),
                    true,  true,
                    true,  {{"ShowA", InvokeKind::Method}, {"Title", InvokeKind::PropertyPut}}};
  return reg;
}

// Includes a comment and a blank line, so that comparing the whole text also shows whether the
// layout was kept.
const char* const kForeign =
    "# entries of other servers\n"
    "CLSID\\{20000000-0000-0000-0000-000000000001}=Other\n"
    "CLSID\\{20000000-0000-0000-0000-000000000001}\\InprocServer32=/usr/lib/other.so\n"
    "ProgID\\other.App\\CLSID={20000000-0000-0000-0000-000000000001}\n"
    "\n"
    "Interface\\{20000000-0000-0000-0000-000000000003}=_Other\n";

TEST(ServerRegistrationTest, WrittenClassReadsBackWholeByProgIdInAnyCase) {
  TempFolder tmp;
  Registry reg = Registry::Load(tmp.path() / "registry");
  WriteClass(reg, SampleClass());
  for (const char* progId : {"sample.KQ", "SAMPLE.kq"}) {
    std::optional<ClassRegistration> found = FindClassByProgId(reg, progId);
    ASSERT_TRUE(found) << progId;
    // Compares the whole structure, so each compared field has to survive being turned into text
    // and back.
    EXPECT_EQ(*found, SampleClass());
  }
  // A name that merely begins with a registered ProgID must not match.
  EXPECT_FALSE(FindClassByProgId(reg, "sample.KQ2"));
  EXPECT_EQ(
      reg.Get("CLSID\\{10000000-0000-0000-0000-000000000001}\\InprocServer32\\ThreadingModel"),
      "Apartment");
  EXPECT_EQ(reg.Get("TypeLib\\{10000000-0000-0000-0000-000000000002}\\1.0"), "sample");
  EXPECT_EQ(reg.Get("Interface\\{10000000-0000-0000-0000-000000000003}\\Flags"),
            "hidden dual oleautomation");
}

TEST(ServerRegistrationTest, InterfaceIsFoundByItsIdentifier) {
  TempFolder tmp;
  Registry reg = Registry::Load(tmp.path() / "registry");
  WriteClass(reg, SampleClass());
  std::optional<InterfaceInfo> itf = FindInterface(reg, SampleClass().defaultInterface.iid);
  ASSERT_TRUE(itf);
  EXPECT_EQ(*itf, SampleClass().defaultInterface);
  // The class identifier is in the registry, but not as an interface, so the lookup must find
  // nothing.
  EXPECT_FALSE(FindInterface(reg, SampleClass().clsid));
}

TEST(ServerRegistrationTest, RemovingTheClassRestoresTheFileExactly) {
  TempFolder tmp;
  fs::path file = tmp.path() / "registry";
  WriteText(file, kForeign);
  Registry reg = Registry::Load(file);
  WriteClass(reg, SampleClass());
  reg.Save();
  // The foreign text has four entries. More than ten proves that the class reached the file,
  // without which the final comparison would show nothing.
  EXPECT_GT(Registry::Load(file).size(), 10u);
  // Loaded afresh so that the removal works from what the file says and not from the object that
  // wrote it.
  reg = Registry::Load(file);
  RemoveClass(reg, SampleClass());
  reg.Save();
  EXPECT_EQ(ReadText(file), kForeign);
}

TEST(ServerRegistrationTest, RegisteringAgainReplacesInsteadOfAdding) {
  TempFolder tmp;
  Registry reg = Registry::Load(tmp.path() / "registry");
  WriteClass(reg, SampleClass());
  size_t entries = reg.size();
  ClassRegistration moved = SampleClass();
  moved.libraryPath = "/new/place/libsample.so";
  moved.typeLib.path = moved.libraryPath;
  // One member fewer must leave the number of entries as it was, and the class read back must show
  // no trace of the dropped Title.
  moved.defaultInterface.members = {{"ShowA", InvokeKind::Method}};
  WriteClass(reg, moved);
  EXPECT_EQ(reg.size(), entries);
  EXPECT_EQ(FindClassByProgId(reg, "sample.KQ"), moved);
}

TEST(ServerRegistrationTest, ProgIdTakenOverByAnotherClassIsNotRemoved) {
  TempFolder tmp;
  Registry reg = Registry::Load(tmp.path() / "registry");
  WriteClass(reg, SampleClass());
  ClassRegistration other = SampleClass();
  other.clsid = Guid::Parse("{30000000-0000-0000-0000-000000000001}");
  other.typeLib.libId = Guid::Parse("{30000000-0000-0000-0000-000000000002}");
  other.defaultInterface.iid = Guid::Parse("{30000000-0000-0000-0000-000000000003}");
  other.libraryPath = "/other/libsample.so";
  WriteClass(reg, other);  // same ProgID, now pointing at the other class
  // The two classes share only the ProgID and their descriptive names, not their identifiers. The
  // removal has to notice that the ProgID now leads elsewhere and leave that entry alone, while
  // the sample's own CLSID entries go.
  RemoveClass(reg, SampleClass());
  std::optional<ClassRegistration> found = FindClassByProgId(reg, "sample.KQ");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, other);
  EXPECT_FALSE(FindClass(reg, SampleClass().clsid));
}

TEST(ServerRegistrationTest, RefusedRegistrationLeavesTheRegistryUnchanged) {
  TempFolder tmp;
  fs::path file = tmp.path() / "registry";
  WriteText(file, kForeign);
  Registry reg = Registry::Load(file);
  WriteClass(reg, SampleClass());
  const size_t before = reg.size();
  struct Case {
    const char* name;
    std::function<void(ClassRegistration&)> spoil;
  };
  // Each case spoils one field of a valid class. A backslash would split the ProgID into two key
  // levels, and a line break would end the entry early.
  const Case cases[] = {
      {"blank in ProgID", [](ClassRegistration& r) { r.progId = "sample KQ"; }},
      {"backslash in ProgID", [](ClassRegistration& r) { r.progId = "sample\\KQ"; }},
      {"line break in path", [](ClassRegistration& r) { r.libraryPath = "/a\n/b.so"; }},
      {"colon in member",
       [](ClassRegistration& r) {
         r.defaultInterface.members = {{"A:B", InvokeKind::Method}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassRegistration bad = SampleClass();
    c.spoil(bad);
    // The sample is already registered under the same identifiers, so a refusal that came after
    // some entries were written would show up below as a different count or a changed class.
    EXPECT_THROW(WriteClass(reg, bad), RuntimeError);
    EXPECT_EQ(reg.size(), before);
    EXPECT_EQ(FindClassByProgId(reg, "sample.KQ"), SampleClass());
  }
}

TEST(ServerRegistrationTest, DamagedIdentifierIsReportedWithItsKey) {
  TempFolder tmp;
  fs::path file = tmp.path() / "registry";
  WriteText(file, "ProgID\\broken.KQ\\CLSID={not a guid}\n");
  Registry reg = Registry::Load(file);
  // A damaged identifier must raise an error and not pass for a class that is not registered. The
  // message has to name both the key and the bad text, so that the entry can be found in the file.
  try {
    FindClassByProgId(reg, "broken.KQ");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_NE(e.description().find("ProgID\\broken.KQ\\CLSID"), std::string::npos)
        << e.description();
    EXPECT_NE(e.description().find("{not a guid}"), std::string::npos) << e.description();
  }
}

}  // namespace
}  // namespace kq::com

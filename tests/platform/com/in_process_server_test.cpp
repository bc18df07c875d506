/*
 * Drives real probe libraries through the whole life of an in-process server: register in a fresh
 * registry file, create objects by ProgID, call them by name, release them, unregister. Some tests
 * also call the exported Dll functions directly to see status codes and the unload answer. A
 * library stays loaded between tests and keeps its module state, so call counts are compared with
 * an earlier reading, and tests must release their objects for later unload checks to hold. The
 * registry file, by contrast, is new for each test.
 */
#include "platform/com/in_process_server.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/basic/date.h"
#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "platform/com/server_registration.h"
#include "tests/platform/com/test_support.h"
#include "tests/support/test_paths.h"

namespace kq::com {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadText;
using testing::RegistryEnvironment;
using testing::TempFolder;
using testing::WriteText;

// Resolved to canonical form because tests compare this path for equality with the one the library
// finds for itself when it registers. fs::canonical throws if the library has not been built.
const std::string kAlpha =
    fs::canonical(kq::test::BinDir() + "/libkq_probe_alpha.so").string();
const std::string kBeta = fs::canonical(kq::test::BinDir() + "/libkq_probe_beta.so").string();
const std::string kPair = fs::canonical(kq::test::BinDir() + "/libkq_probe_pair.so").string();
// Both ids must match those compiled into the alpha probe library.
const Guid kAlphaClsid = Guid::Parse("{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A51}");
const Guid kAlphaIid = Guid::Parse("{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A53}");

// Opening a library that is already loaded yields the same copy, so the functions found here see
// the module state of objects made by CreateObject. The handle stays open, which keeps the
// returned pointer valid. A missing name gives null, so callers assert on the result before using
// it.
template <class Fn>
Fn EntryPoint(const std::string& library, const char* name) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << dlerror();
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

// Reads the counter that ShowA raises. It belongs to the library's module state and not to one
// object, and reading it does not change it.
int32_t Calls(const Ref<IDispatch>& probe) {
  return CallByName(probe, "Calls", InvokeKind::PropertyGet).ToInt32();
}

class InProcessServerTest : public ::testing::Test {
 protected:
  TempFolder tmp;
  // The folder "system" does not exist yet: registration has to create it, and one test blocks
  // that by putting a file in its place.
  fs::path registryFile = tmp.path() / "system" / "registry";
  RegistryEnvironment env{registryFile};
};

TEST_F(InProcessServerTest, RegistrationRecordsClassProgIdInterfaceAndTypeLibrary) {
  RegisterServer(kAlpha);
  Registry reg = Registry::Load(registryFile);
  // Goes through the saved file, so this checks what a later process would read, not what is still
  // in memory.
  std::optional<ClassRegistration> found = FindClassByProgId(reg, "kqprobe.KQ");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->clsid, kAlphaClsid);
  EXPECT_EQ(found->className, "KQ");
  EXPECT_EQ(found->libraryPath, kAlpha);  // the library's own path, found by itself
  EXPECT_EQ(found->threadingModel, "Apartment");
  EXPECT_EQ(found->typeLib,
            (TypeLibInfo{"kqprobe", Guid::Parse("{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A52}"), 1, 0,
                         kAlpha}));
  const InterfaceInfo& itf = found->defaultInterface;
  EXPECT_EQ(itf.name, "_KQ");
  EXPECT_EQ(itf.iid, kAlphaIid);
  EXPECT_TRUE(itf.hidden);
  EXPECT_TRUE(itf.dual);
  EXPECT_TRUE(itf.oleAutomation);
  EXPECT_TRUE(itf.HasMember("ShowA"));
}

TEST_F(InProcessServerTest, CreatedObjectIsCalledByNameWithByRefAndOptionalArguments) {
  RegisterServer(kAlpha);
  // The second spelling differs only in letter case, and the object must still report its ProgID
  // as registered.
  for (const char* progId : {"kqprobe.KQ", "KQPROBE.kq"}) {
    SCOPED_TRACE(progId);
    Ref<IDispatch> probe = CreateObject(progId);
    ASSERT_TRUE(probe);
    Variant user = "u01", title = "Monthly", caption = "";
    Variant table = "AttenResult";
    // Member names ignore letter case too. The last two parameters are left out, and the server
    // fills in "missing" and 0 for them.
    CallByName(probe, "showa", InvokeKind::Method,
               {Arg::ByRef(user), Arg::ByRef(title), Arg::ByVal(table), Arg::ByRef(caption)});
    EXPECT_EQ(caption.ToString(), "u01|Monthly|AttenResult|missing|0|kqprobe.KQ");
    // The server wrote the caption first and then appended " seen" to the user, so the change
    // shows up only in the next call's caption.
    EXPECT_EQ(user.ToString(), "u01 seen");
    EXPECT_EQ(table.ToString(), "AttenResult");  // by value: the server's write stays there

    Variant date = Date::FromYmdHms(2021, 3, 15, 14, 0, 0);
    CallByName(probe, "ShowA", InvokeKind::Method,
               {Arg::ByRef(user), Arg::ByRef(title), Arg::ByVal("t"), Arg::ByRef(caption),
                Arg::ByRef(date), Arg::ByVal(int16_t{2})});
    EXPECT_EQ(caption.ToString(), "u01 seen|Monthly|t|2021-03-15 14:00:00|2|kqprobe.KQ");
    // An omitted date with a language code after it.
    CallByName(probe, "ShowA", InvokeKind::Method,
               {Arg::ByRef(user), Arg::ByRef(title), Arg::ByVal("t"), Arg::ByRef(caption),
                Arg::Missing(), Arg::ByVal(int16_t{3})});
    // Arg::Missing() holds the fifth place so that 3 still arrives as the sixth argument. The user
    // carries two marks from the two calls before.
    EXPECT_EQ(caption.ToString(), "u01 seen seen|Monthly|t|missing|3|kqprobe.KQ");
  }
}

TEST_F(InProcessServerTest, ServerErrorsReachTheCaller) {
  RegisterServer(kAlpha);
  Ref<IDispatch> probe = CreateObject("kqprobe.KQ");
  Variant v;
  EXPECT_EQ(ErrorOf([&] { CallByName(probe, "NoSuchMember", InvokeKind::Method); }).number(), 438);
  // Two arguments are fewer than the four that ShowA requires.
  EXPECT_EQ(ErrorOf([&] {
              CallByName(probe, "ShowA", InvokeKind::Method, {Arg::ByRef(v), Arg::ByRef(v)});
            }).number(),
            450);
  // Seven arguments are one more than ShowA takes, even counting its two optional ones.
  EXPECT_EQ(ErrorOf([&] {
              CallByName(probe, "ShowA", InvokeKind::Method,
                         {Arg::ByRef(v), Arg::ByRef(v), Arg::ByVal(""), Arg::ByRef(v),
                          Arg::Missing(), Arg::ByVal(int16_t{0}), Arg::ByVal(1)});
            }).number(),
            450);
  // Calls exists but can only be read, so the error is 450 and not the 438 of an unknown member.
  EXPECT_EQ(ErrorOf([&] {
              CallByName(probe, "Calls", InvokeKind::PropertyPut, {Arg::ByVal(1)});
            }).number(),
            450);
  // An error raised inside the server must cross the library boundary with both its number and its
  // text.
  RuntimeError e = ErrorOf([&] { CallByName(probe, "Fail", InvokeKind::Method); });
  EXPECT_EQ(e.number(), 1004);
  EXPECT_EQ(e.description(), "probe failure");
}

TEST_F(InProcessServerTest, TypeInformationOfObjectAndRegistryAgree) {
  RegisterServer(kAlpha);
  Ref<IDispatch> probe = CreateObject("kqprobe.KQ");
  Ref<IProvideTypeInfo> provider = QueryAs<IProvideTypeInfo>(probe);
  ASSERT_TRUE(provider);
  InterfaceInfo fromObject = provider->GetTypeInfo();
  std::optional<InterfaceInfo> fromRegistry =
      FindInterface(Registry::Load(registryFile), kAlphaIid);
  ASSERT_TRUE(fromRegistry);
  // Compares the whole description, so a field that registration forgets to write or that loading
  // misreads shows up here.
  EXPECT_EQ(fromObject, *fromRegistry);
  EXPECT_EQ(fromObject.name, "_KQ");
  EXPECT_TRUE(fromObject.hidden && fromObject.dual);
  // Name is listed twice, once for reading and once for writing. The order counts, since vectors
  // compare element by element.
  const std::vector<MemberInfo> members = {{"ShowA", InvokeKind::Method},
                                           {"Calls", InvokeKind::PropertyGet},
                                           {"Name", InvokeKind::PropertyGet},
                                           {"Name", InvokeKind::PropertyPut},
                                           {"Fail", InvokeKind::Method}};
  EXPECT_EQ(fromObject.members, members);
  // The object answers for its own interface identifier too.
  IUnknown* asInterface = probe->QueryInterface(kAlphaIid);
  ASSERT_NE(asInterface, nullptr);
  // QueryInterface returned a pointer with a reference of its own, and no Ref holds it, so it is
  // given back by hand.
  asInterface->Release();
}

TEST_F(InProcessServerTest, OneLoadedServerSharesModuleStateTwoServersDoNot) {
  RegisterServer(kAlpha);
  RegisterServer(kBeta);
  Ref<IDispatch> alpha1 = CreateObject("kqprobe.KQ");
  Ref<IDispatch> alpha2 = CreateObject("kqprobe.KQ");
  Ref<IDispatch> beta = CreateObject("kqprobe2.KQ");
  // Earlier tests in the same process may already have raised the counters, so only the
  // differences are checked.
  const int32_t alphaBefore = Calls(alpha1), betaBefore = Calls(beta);
  auto show = [&](const Ref<IDispatch>& probe) {
    Variant user = "u", title = "t", caption;
    CallByName(probe, "ShowA", InvokeKind::Method,
               {Arg::ByRef(user), Arg::ByRef(title), Arg::ByVal(""), Arg::ByRef(caption)});
    return caption.ToString();
  };
  EXPECT_EQ(show(alpha1), "u|t||missing|0|kqprobe.KQ");
  show(alpha2);
  EXPECT_EQ(show(beta), "u|t||missing|0|kqprobe2.KQ");
  // alpha1 was shown once but reads two more calls, because alpha2's call went to the same module
  // counter. Beta, a separate library, counts only its own.
  EXPECT_EQ(Calls(alpha1), alphaBefore + 2);
  EXPECT_EQ(Calls(alpha2), alphaBefore + 2);
  EXPECT_EQ(Calls(beta), betaBefore + 1);
  // Object state stays with the object.
  CallByName(alpha1, "Name", InvokeKind::PropertyPut, {Arg::ByVal("one")});
  CallByName(alpha2, "Name", InvokeKind::PropertyPut, {Arg::ByVal("two")});
  // alpha2's name was set last; reading "one" here proves that the name is not module state like
  // the counter.
  EXPECT_EQ(CallByName(alpha1, "Name", InvokeKind::PropertyGet).ToString(), "one");
  EXPECT_EQ(CallByName(alpha2, "Name", InvokeKind::PropertyGet).ToString(), "two");
}

TEST_F(InProcessServerTest, CanUnloadNowOnlyWithoutLiveObjectsOrLocks) {
  RegisterServer(kAlpha);
  auto canUnload = EntryPoint<DllCanUnloadNowFn>(kAlpha, "DllCanUnloadNow");
  auto getClassObject = EntryPoint<DllGetClassObjectFn>(kAlpha, "DllGetClassObject");
  ASSERT_TRUE(canUnload && getClassObject);
  // Holds only if the tests before this one released their alpha objects.
  ASSERT_EQ(canUnload(), kOk);
  Ref<IDispatch> probe = CreateObject("kqprobe.KQ");
  EXPECT_EQ(canUnload(), kFalse);
  Ref<IDispatch> second = probe;  // another reference to the same object
  // Dropping one of two references must not count the object out; only the last release does.
  probe.reset();
  EXPECT_EQ(canUnload(), kFalse);
  second.reset();
  EXPECT_EQ(canUnload(), kOk);

  void* out = nullptr;
  ASSERT_EQ(getClassObject(&kAlphaClsid, &IClassFactory::Iid(), &out), kOk);
  // The void pointer is first turned back into an IUnknown pointer and only then cast down, so
  // that the address is adjusted correctly. Adopt takes over the reference that came with it.
  auto factory =
      Ref<IClassFactory>::Adopt(static_cast<IClassFactory*>(static_cast<IUnknown*>(out)));
  // A lock keeps the library in use without a live object. The factory itself does not count: it
  // is still held below when the answer returns to kOk.
  factory->LockServer(true);
  EXPECT_EQ(canUnload(), kFalse);
  factory->LockServer(false);
  EXPECT_EQ(canUnload(), kOk);
}

// The library cache, the process's own classes and the live count are shared by the whole
// process: objects made and dropped on several threads at once are all served and counted.
TEST_F(InProcessServerTest, ObjectsMadeOnSeveralThreadsAtOnceAreServedAndCounted) {
  RegisterServer(kAlpha);
  RegisterServer(kBeta);
  auto canUnloadAlpha = EntryPoint<DllCanUnloadNowFn>(kAlpha, "DllCanUnloadNow");
  auto canUnloadBeta = EntryPoint<DllCanUnloadNowFn>(kBeta, "DllCanUnloadNow");
  ASSERT_TRUE(canUnloadAlpha && canUnloadBeta);

  constexpr int kThreads = 8, kRounds = 40;
  // Workers only count, and the main thread judges the totals after joining them.
  std::atomic<int> served{0}, failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it. The rest may be captured by
    // reference, since the threads are joined before those variables go away.
    threads.emplace_back([&, t] {
      // A name per thread keeps one worker from replacing or removing another's class.
      const std::string own = "kqtest.Thread" + std::to_string(t);
      for (int i = 0; i < kRounds; ++i) {
        // An exception that left the thread function would end the whole process, so it is counted
        // instead.
        try {
          // A process class of its own comes and goes while others look theirs up.
          RegisterProcessClass(own, kAlphaClsid, [] { return CreateObject("KQPROBE.kq"); });
          // Runs the factory registered above, which calls CreateObject again from within. A lock
          // held across the factory call would have to allow that nested entry.
          Ref<IDispatch> a = CreateObject(own);
          // Odd rounds use beta and even rounds alpha, so both libraries are looked up and loaded
          // at the same time.
          Ref<IDispatch> b = CreateObject(i % 2 ? "kqprobe2.KQ" : "KqProbe.KQ");
          Ref<IDispatch> copy = a;
          a.reset();
          // The comparison with zero is always expected to hold; the point is that both objects
          // still answer, the first through its remaining reference.
          if (Calls(copy) >= 0 && Calls(b) >= 0) ++served;
          UnregisterProcessClass(own);
        } catch (const std::exception&) {
          ++failed;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0);
  // 8 threads with 40 rounds each make 320.
  EXPECT_EQ(served.load(), kThreads * kRounds);
  EXPECT_EQ(canUnloadAlpha(), kOk) << "every object made was counted out again";
  EXPECT_EQ(canUnloadBeta(), kOk);
  // Each worker removed its own class, and the registry file holds only the probes, so the name is
  // unknown again.
  EXPECT_EQ(ErrorOf([] { CreateObject("kqtest.Thread0"); }).number(),
            ErrorNumber::kCantCreateObject);
}

TEST_F(InProcessServerTest, ClassObjectIsRefusedForOtherClassesAndInterfaces) {
  auto getClassObject = EntryPoint<DllGetClassObjectFn>(kAlpha, "DllGetClassObject");
  ASSERT_TRUE(getClassObject);
  // Starts out non-null so that the check below can see a refusal clear it.
  void* out = reinterpret_cast<void*>(1);
  const Guid other = Guid::Parse("{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A59}");
  EXPECT_EQ(getClassObject(&other, &IClassFactory::Iid(), &out), kClassNotAvailable);
  EXPECT_EQ(out, nullptr);
  // The class is right but the interface is not one of the class object's, which gives a different
  // code from an unknown class.
  EXPECT_EQ(getClassObject(&kAlphaClsid, &IDispatch::Iid(), &out), kNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(getClassObject(&kAlphaClsid, &IClassFactory::Iid(), nullptr), kInvalidPointer);
  // The factory makes nothing it cannot offer.
  ASSERT_EQ(getClassObject(&kAlphaClsid, &IClassFactory::Iid(), &out), kOk);
  auto factory =
      Ref<IClassFactory>::Adopt(static_cast<IClassFactory*>(static_cast<IUnknown*>(out)));
  // The probe object does not offer IClassFactory, so nothing is returned. The unload check after
  // it shows that no half-made object stayed in the live count.
  EXPECT_EQ(factory->CreateInstance(IClassFactory::Iid()), nullptr);
  EXPECT_EQ(EntryPoint<DllCanUnloadNowFn>(kAlpha, "DllCanUnloadNow")(), kOk);
}

TEST_F(InProcessServerTest, UnregistrationRemovesOnlyTheServersOwnLines) {
  // Needed because the host's lines are written before any registration has made the folder.
  fs::create_directories(registryFile.parent_path());
  WriteText(
      registryFile,
      "# host entries\n"
      "ProgID\\Corekit.Cls_DataBase\\CLSID={80000000-0000-0000-0000-000000000001}\n"
      "CLSID\\{80000000-0000-0000-0000-000000000001}\\InprocServer32=/opt/host/libcorekit.so\n");
  RegisterServer(kBeta);
  // The state to return to: the host's comment and entries plus beta's lines. Adding and removing
  // alpha must restore this text exactly.
  const std::string withBeta = ReadText(registryFile);
  RegisterServer(kAlpha);
  EXPECT_NO_THROW(CreateObject("kqprobe.KQ"));
  UnregisterServer(kAlpha);
  EXPECT_EQ(ReadText(registryFile), withBeta);
  EXPECT_EQ(ErrorOf([] { CreateObject("kqprobe.KQ"); }).number(), 429);
  // Beta is still registered, so removing alpha did not reach into the other server's entries.
  EXPECT_NO_THROW(CreateObject("kqprobe2.KQ"));
  UnregisterServer(kAlpha);  // again: nothing of it is left to remove
  EXPECT_EQ(ReadText(registryFile), withBeta);
}

TEST_F(InProcessServerTest, FailedRegistrationReportsWhy) {
  // The registry's folder cannot be made: a file stands where it should be.
  WriteText(tmp.path() / "system", "a file, not a folder");
  RuntimeError e = ErrorOf([] { RegisterServer(kAlpha); });
  // 75 is the runtime's path or file access error, and the text must name the folder that could
  // not be made.
  EXPECT_EQ(e.number(), 75);
  EXPECT_NE(e.description().find(registryFile.parent_path().string()), std::string::npos)
      << e.description();
  // Called directly, the entry point reports a status code and throws nothing; LastServerError
  // holds the details behind it.
  auto reg = EntryPoint<DllRegisterServerFn>(kAlpha, "DllRegisterServer");
  EXPECT_EQ(reg(), kSelfRegistrationFailed);
  EXPECT_EQ(LastServerError().number(), 75);
}

TEST_F(InProcessServerTest, RegisteringALibraryThatIsNoServerRaises429) {
  // The library loads without trouble and only lacks the entry point, which gives 429 just as a
  // failed CreateObject does.
  const std::string basic = kq::test::BinDir() + "/libkq_basic.so";
  RuntimeError e = ErrorOf([&] { RegisterServer(basic); });
  EXPECT_EQ(e.number(), 429);
  EXPECT_NE(e.description().find("has no DllRegisterServer"), std::string::npos) << e.description();
}

TEST_F(InProcessServerTest, OneLibraryServesSeveralClasses) {
  RegisterServer(kPair);
  Registry reg = Registry::Load(registryFile);
  std::optional<ClassRegistration> first = FindClassByProgId(reg, "kqprobe3.KQ");
  std::optional<ClassRegistration> second = FindClassByProgId(reg, "kqprobe3.Other");
  ASSERT_TRUE(first && second);
  // The classes share a library path, so their class ids are what tells them apart.
  EXPECT_NE(first->clsid, second->clsid);
  EXPECT_EQ(first->libraryPath, kPair);
  EXPECT_EQ(second->libraryPath, kPair);
  EXPECT_EQ(second->defaultInterface.iid, Guid::Parse("{8B3E4C32-5D6F-4071-ACBD-2E3F40516C75}"));

  Ref<IDispatch> a = CreateObject("kqprobe3.kq");
  Ref<IDispatch> b = CreateObject("KQPROBE3.OTHER");
  // Read through the second class, while the call below goes to an object of the first.
  const int32_t before = Calls(b);
  Variant user = "u", title = "t", caption;
  CallByName(a, "ShowA", InvokeKind::Method,
             {Arg::ByRef(user), Arg::ByRef(title), Arg::ByVal(""), Arg::ByRef(caption)});
  EXPECT_EQ(Calls(b), before + 1);  // one library, one module state
  auto canUnload = EntryPoint<DllCanUnloadNowFn>(kPair, "DllCanUnloadNow");
  // The live count covers the library as a whole, so one class must not report it free while the
  // other still has an object.
  a.reset();
  EXPECT_EQ(canUnload(), kFalse);  // the other class's object still lives
  b.reset();
  EXPECT_EQ(canUnload(), kOk);

  UnregisterServer(kPair);
  // Removing the server clears the entries of both classes and leaves the registry empty.
  EXPECT_EQ(Registry::Load(registryFile).size(), 0u);
}

// Lists the names a library defines for others, as told by the nm tool. If nm cannot be started
// the set is empty, and the comparison in the test fails instead of passing unnoticed.
std::set<std::string> ExportedSymbols(const std::string& library) {
  std::set<std::string> names;
  // The quotes keep a path with spaces in one piece for the shell.
  FILE* pipe = popen(("nm -D --defined-only '" + library + "'").c_str(), "r");
  if (!pipe) return names;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, type, name;
    // A defined symbol prints as address, type and name; lines with fewer fields are skipped.
    if (fields >> address >> type >> name) names.insert(name);
  }
  pclose(pipe);
  return names;
}

TEST(InProcessServerExports, OnlyTheFourEntryPointsLeaveTheLibrary) {
  // Sets compare without regard to the order in which nm prints. One more exported helper, or one
  // entry point fewer, fails the test.
  const std::set<std::string> expected = {"DllCanUnloadNow", "DllGetClassObject",
                                          "DllRegisterServer", "DllUnregisterServer"};
  for (const std::string& library : {kAlpha, kBeta, kPair}) {
    SCOPED_TRACE(library);
    EXPECT_EQ(ExportedSymbols(library), expected);
  }
}

}  // namespace
}  // namespace kq::com

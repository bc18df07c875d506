/*
 * Exercises the dispatch base class on its own, without a registry or a library. A test registers
 * handlers on an object by name and kind and then calls them through CallByName, so a call passes
 * name lookup, the check of kind and argument count, and the handler before its Variant or error
 * comes back. Other tests watch the reference count, the interfaces an object answers, and the
 * type information built from the same registrations. Where destruction or a refused call matters,
 * the evidence is kept outside the object, in a flag, a list or a counter.
 */
#include "platform/com/dispatch_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "tests/platform/com/test_support.h"

namespace kq::com {
namespace {

// A test double: the members are whatever a test registers.
class Sample : public DispatchObject {
 public:
  // The flag lets a test see that the destructor ran, when the object itself can no longer be
  // asked; null means nobody is watching.
  explicit Sample(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  using DispatchObject::AddInterface;
  using DispatchObject::AddMethod;
  using DispatchObject::AddPropertyGet;
  using DispatchObject::AddPropertyPut;

 private:
  // Private, so a Sample can't be a local variable or be deleted by a test: its life ends through
  // Release.
  ~Sample() override {
    if (destroyed_) *destroyed_ = true;
  }
  bool* destroyed_;
};

Ref<Sample> MakeSample(bool* destroyed = nullptr) {
  // A new object already has a count of one. Adopt takes that reference over, so dropping the last
  // Ref brings the count to zero.
  return Ref<Sample>::Adopt(new Sample(destroyed));
}

// A call that raises nothing yields 0, which the table of argument cases uses as its mark of
// success.
int32_t ErrorNumberOf(const std::function<void()>& call) { return testing::ErrorOf(call).number(); }

TEST(DispatchObjectTest, NamesIgnoreLetterCaseAndUnknownNamesRaise438) {
  Ref<Sample> s = MakeSample();
  s->AddMethod("ShowA", [](std::span<Arg>) { return Variant(int32_t{1}); });
  s->AddPropertyGet("Count", [](std::span<Arg>) { return Variant(int32_t{2}); });
  DispId id = s->GetIDsOfNames("ShowA");
  EXPECT_EQ(s->GetIDsOfNames("showa"), id);
  EXPECT_EQ(s->GetIDsOfNames("SHOWA"), id);
  EXPECT_NE(s->GetIDsOfNames("count"), id);
  // One name is a prefix of a member and the other is longer than it, so a match must cover the
  // whole name.
  EXPECT_EQ(ErrorNumberOf([&] { s->GetIDsOfNames("Show"); }), 438);
  EXPECT_EQ(ErrorNumberOf([&] { s->GetIDsOfNames("ShowAA"); }), 438);
  EXPECT_EQ(ErrorNumberOf([&] { s->Invoke(0, InvokeKind::Method, {}); }), 438);
  EXPECT_EQ(ErrorNumberOf([&] { s->Invoke(99, InvokeKind::Method, {}); }), 438);
}

TEST(DispatchObjectTest, ArgumentCountIsCheckedAgainstRequiredAndOptional) {
  Ref<Sample> s = MakeSample();
  std::vector<std::string> seen;
  // Two arguments are required and a third may follow. The handler notes how many arrived and what
  // it reads for the third, so the table can tell an argument left off from one marked missing.
  s->AddMethod("Take", Arity{2, 1}, [&](std::span<Arg> a) {
    seen.push_back(std::to_string(a.size()) + ":" + ArgOr(a, 2, "default").ToString());
    return Variant();
  });
  struct Case {
    std::vector<Arg> args;
    int32_t error;
    const char* seen;
  };
  // A count outside two to three gives 450. With a fitting count, a missing marker in a required
  // place gives 449. In the optional place it is accepted and the default is read, but it still
  // counts as an argument, hence "3:default" against "2:default" when the argument is left off.
  const Case cases[] = {
      {{}, 450, nullptr},
      {{Arg::ByVal(1)}, 450, nullptr},
      {{Arg::ByVal(1), Arg::ByVal(2)}, 0, "2:default"},
      {{Arg::ByVal(1), Arg::ByVal(2), Arg::ByVal("x")}, 0, "3:x"},
      {{Arg::ByVal(1), Arg::ByVal(2), Arg::Missing()}, 0, "3:default"},
      {{Arg::ByVal(1), Arg::ByVal(2), Arg::ByVal(3), Arg::ByVal(4)}, 450, nullptr},
      {{Arg::Missing(), Arg::ByVal(2)}, 449, nullptr},
      {{Arg::ByVal(1), Arg::Missing()}, 449, nullptr},
  };
  for (const Case& c : cases) {
    seen.clear();
    std::vector<Arg> args = c.args;
    SCOPED_TRACE(args.size());
    int32_t error =
        ErrorNumberOf([&] { CallByName(s, "take", InvokeKind::Method, std::span<Arg>(args)); });
    EXPECT_EQ(error, c.error);
    if (c.seen)
      EXPECT_EQ(seen, std::vector<std::string>{c.seen});
    else
      EXPECT_TRUE(seen.empty()) << "handler ran for a refused call";
  }
}

TEST(DispatchObjectTest, WrongArgumentCountCarriesTheRuntimeDescription) {
  Ref<Sample> s = MakeSample();
  s->AddMethod("One", Arity{1, 0}, [](std::span<Arg>) { return Variant(); });
  try {
    CallByName(s, "One", InvokeKind::Method);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 450);
    EXPECT_EQ(e.description(), "Wrong number of arguments or invalid property assignment");
  }
}

TEST(DispatchObjectTest, ByReferenceArgumentsWriteBackAndByValueOnesDoNot) {
  Ref<Sample> s = MakeSample();
  s->AddMethod("Swap", Arity{2, 0}, [](std::span<Arg> a) {
    // The first value is copied before it is overwritten. With "left" by reference and 7 by value,
    // slot 0 gets 7 and reaches the caller's variable, while slot 1 gets "left" in a copy that
    // ends with the call.
    Variant first = ArgAt(a, 0);
    ArgAt(a, 0) = ArgAt(a, 1);
    ArgAt(a, 1) = first;
    return Variant();
  });
  Variant left = "left";
  Variant right = int32_t{7};
  CallByName(s, "Swap", InvokeKind::Method, {Arg::ByRef(left), Arg::ByVal(right)});
  EXPECT_EQ(left.ToInt32(), 7);
  EXPECT_EQ(right.ToString(), "7");  // passed by value: unchanged
  EXPECT_EQ(right.type(), VarType::Long);
}

TEST(DispatchObjectTest, PropertiesAndMethodsAnswerTheKindsCallersUse) {
  Ref<Sample> s = MakeSample();
  Variant stored = "start";
  // Getter and putter share one local variable, so a value put through one is seen by the other
  // and by the test.
  s->AddPropertyGet("Value", [&](std::span<Arg>) { return stored; });
  s->AddPropertyPut("Value", [&](std::span<Arg> a) {
    stored = a[0].get();
    return Variant();
  });
  s->AddPropertyGet("ReadOnly", [](std::span<Arg>) { return Variant("fixed"); });
  s->AddMethod("Compute", Arity{0, 0}, [](std::span<Arg>) { return Variant(int32_t{42}); });

  CallByName(s, "value", InvokeKind::PropertyPut, {Arg::ByVal("new")});
  EXPECT_EQ(CallByName(s, "Value", InvokeKind::PropertyGet).ToString(), "new");
  // `x = obj.Value` may arrive as a method call, `x = obj.Compute` as a property read.
  EXPECT_EQ(CallByName(s, "Value", InvokeKind::Method).ToString(), "new");
  EXPECT_EQ(CallByName(s, "Compute", InvokeKind::PropertyGet).ToInt32(), 42);
  // `Set obj.Value = x` uses the put when there is no put-by-reference.
  CallByName(s, "Value", InvokeKind::PropertyPutRef, {Arg::ByVal("by ref")});
  EXPECT_EQ(stored.ToString(), "by ref");

  auto errorOf = [&](const char* name, InvokeKind kind, std::vector<Arg> args) {
    return ErrorNumberOf([&] { CallByName(s, name, kind, std::span<Arg>(args)); });
  };
  // These names exist, so the refusal is 450 and not 438: the member has no put, the put lacks its
  // value, or the getter takes no argument.
  EXPECT_EQ(errorOf("ReadOnly", InvokeKind::PropertyPut, {Arg::ByVal(1)}), 450);
  EXPECT_EQ(errorOf("Compute", InvokeKind::PropertyPut, {Arg::ByVal(1)}), 450);
  EXPECT_EQ(errorOf("Value", InvokeKind::PropertyPut, {}), 450);
  EXPECT_EQ(errorOf("ReadOnly", InvokeKind::PropertyGet, {Arg::ByVal(1)}), 450);
  EXPECT_EQ(stored.ToString(), "by ref");
}

TEST(DispatchObjectTest, RegisteringANameAgainReplacesItsHandler) {
  Ref<Sample> s = MakeSample();
  s->AddMethod("Go", [](std::span<Arg>) { return Variant("first"); });
  DispId id = s->GetIDsOfNames("Go");
  s->AddMethod("GO", [](std::span<Arg>) { return Variant("second"); });
  // The identifier survives the replacement, so a caller that looked it up earlier can go on using
  // it.
  EXPECT_EQ(s->GetIDsOfNames("go"), id);
  EXPECT_EQ(CallByName(s, "Go", InvokeKind::Method).ToString(), "second");
  EXPECT_EQ(s->GetTypeInfo().members.size(), 1u);
}

TEST(DispatchObjectTest, HandlerErrorsReachTheCallerUnchanged) {
  Ref<Sample> s = MakeSample();
  // The return type is spelled out because the body just throws; it would otherwise be deduced as
  // void and not fit a handler that returns a Variant.
  s->AddMethod("Boom",
               [](std::span<Arg>) -> Variant { throw RuntimeError(1004, "no such sheet"); });
  try {
    CallByName(s, "Boom", InvokeKind::Method);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 1004);
    EXPECT_EQ(e.description(), "no such sheet");
  }
}

TEST(DispatchObjectTest, ArgumentHelpersTellAbsentFromPresent) {
  Variant callerVariable = "caller";
  // Slot 1 is present but marked missing and slot 3 lies past the end; the helpers treat both
  // alike, with the fallback from ArgOr and error 449 from ArgAt.
  std::vector<Arg> args = {Arg::ByVal(int32_t{5}), Arg::Missing(), Arg::ByRef(callerVariable)};
  std::span<Arg> a(args);
  EXPECT_TRUE(HasArg(a, 0));
  EXPECT_FALSE(HasArg(a, 1));
  EXPECT_TRUE(HasArg(a, 2));
  EXPECT_FALSE(HasArg(a, 3));
  EXPECT_EQ(ArgOr(a, 0, "fallback").ToInt32(), 5);
  EXPECT_EQ(ArgOr(a, 1, "fallback").ToString(), "fallback");
  EXPECT_EQ(ArgOr(a, 3, "fallback").ToString(), "fallback");
  EXPECT_EQ(ErrorNumberOf([&] { ArgAt(a, 1); }), 449);
  EXPECT_EQ(ErrorNumberOf([&] { ArgAt(a, 3); }), 449);
  ArgAt(a, 2) = "written";
  EXPECT_EQ(callerVariable.ToString(), "written");
}

TEST(DispatchObjectTest, ReferenceCountDeletesAtZeroAndQueryInterfaceCounts) {
  bool destroyed = false;
  // A raw pointer is used so that the counts stay exact: the test holds one reference from
  // construction and no Ref adds or drops any.
  Sample* raw = new Sample(&destroyed);
  const Guid custom = Guid::Parse("{11111111-2222-3333-4444-555555555555}");
  raw->DeclareInterface("_Sample", custom, true, true);

  EXPECT_EQ(raw->AddRef(), 2u);
  EXPECT_EQ(raw->Release(), 1u);
  for (const Guid* iid : {&IID_IUnknown, &IDispatch::Iid(), &custom}) {
    IUnknown* got = raw->QueryInterface(*iid);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(static_cast<IDispatch*>(got), static_cast<IDispatch*>(raw));
    EXPECT_EQ(got->Release(), 1u);  // the query raised the count by one
  }
  IUnknown* typeInfo = raw->QueryInterface(IProvideTypeInfo::Iid());
  ASSERT_NE(typeInfo, nullptr);
  EXPECT_EQ(static_cast<IProvideTypeInfo*>(typeInfo)->GetTypeInfo().name, "_Sample");
  // The type information answers any other interface as the object itself.
  IUnknown* back = typeInfo->QueryInterface(IDispatch::Iid());
  EXPECT_EQ(static_cast<IDispatch*>(back), static_cast<IDispatch*>(raw));
  back->Release();
  typeInfo->Release();

  EXPECT_EQ(raw->QueryInterface(Guid::Parse("{99999999-2222-3333-4444-555555555555}")), nullptr);
  // This also proves that the releases above balanced: a count of 2 means one reference was left
  // before the call.
  EXPECT_EQ(raw->AddRef(), 2u);  // a refused query took no reference
  raw->Release();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(raw->Release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST(DispatchObjectTest, ObjectsGoIntoVariantsAsThemselves) {
  Ref<Sample> s = MakeSample();
  s->AddPropertyGet("Name", [](std::span<Arg>) { return Variant("sample"); });
  Variant held(s);
  EXPECT_TRUE(held.IsObject());
  Ref<IDispatch> back = AsDispatch(held);
  EXPECT_EQ(back.get(), static_cast<IDispatch*>(s.get()));
  EXPECT_EQ(CallByName(back, "name", InvokeKind::PropertyGet).ToString(), "sample");
}

TEST(DispatchObjectTest, UndeclaredInterfaceIdIsNotAnswered) {
  Ref<Sample> s = MakeSample();
  // Before DeclareInterface the object has no interface of its own: a zero IID is not one.
  EXPECT_EQ(s->QueryInterface(Guid{}), nullptr);
}

// An extra interface answered through AddInterface.
class IExtra : public IUnknown {
 public:
  static const Guid& Iid() {
    static const Guid iid = Guid::Parse("{ABCDEF01-2345-6789-ABCD-EF0123456789}");
    return iid;
  }
  virtual int Answer() = 0;
};

// Both bases bring their own IUnknown. The three overrides send calls through either base to the
// one count and one set of interfaces in DispatchObject; with separate counts, a reference taken
// as IExtra would not keep the object alive.
class WithExtra final : public DispatchObject, public IExtra {
 public:
  WithExtra() { AddInterface(IExtra::Iid(), static_cast<IExtra*>(this)); }
  uint32_t AddRef() override { return DispatchObject::AddRef(); }
  uint32_t Release() override { return DispatchObject::Release(); }
  IUnknown* QueryInterface(const Guid& iid) override { return DispatchObject::QueryInterface(iid); }
  int Answer() override { return 42; }
};

TEST(DispatchObjectTest, FurtherInterfacesAreAnsweredAsTheirOwnType) {
  auto obj = Ref<IDispatch>::Adopt(new WithExtra);
  Ref<IExtra> extra = QueryAs<IExtra>(obj);
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->Answer(), 42);
  Ref<IDispatch> back = QueryAs<IDispatch>(extra);
  EXPECT_EQ(back.get(), obj.get());
}

TEST(DispatchObjectTest, TypeInfoListsDeclaredNameFlagsAndMembersInOrder) {
  Ref<Sample> s = MakeSample();
  const Guid iid = Guid::Parse("{0A0B0C0D-1111-2222-3333-444455556666}");
  s->DeclareInterface("_KQ", iid, true, true);
  s->AddMethod("ShowA", [](std::span<Arg>) { return Variant(); });
  s->AddPropertyGet("Title", [](std::span<Arg>) { return Variant(); });
  s->AddPropertyPut("Title", [](std::span<Arg>) { return Variant(); });
  InterfaceInfo info = s->GetTypeInfo();
  EXPECT_EQ(info.name, "_KQ");
  EXPECT_EQ(info.iid, iid);
  EXPECT_TRUE(info.hidden);
  EXPECT_TRUE(info.dual);
  EXPECT_TRUE(info.oleAutomation);
  const std::vector<MemberInfo> expected = {{"ShowA", InvokeKind::Method},
                                            {"Title", InvokeKind::PropertyGet},
                                            {"Title", InvokeKind::PropertyPut}};
  EXPECT_EQ(info.members, expected);
  EXPECT_TRUE(info.HasMember("showa"));
  EXPECT_FALSE(info.HasMember("Show"));
}

TEST(DispatchObjectTest, LiveCountFollowsObjectsCountedIn) {
  // Declared outside the block so that it outlives the objects that count themselves in it; each
  // one takes itself off again when destroyed, from 2 to 1 to 0.
  LiveObjectCount count;
  {
    Ref<Sample> a = MakeSample();
    Ref<Sample> b = MakeSample();
    a->CountIn(count);
    b->CountIn(count);
    EXPECT_EQ(count.value(), 2);
    a.reset();
    EXPECT_EQ(count.value(), 1);
  }
  EXPECT_EQ(count.value(), 0);
}

}  // namespace
}  // namespace kq::com

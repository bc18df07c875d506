#pragma once
// Cases every deliverable must pass when loaded for real: registration, CreateObject, ShowA by
// name through IDispatch and the exported symbols. Included by each deliverable's test with
// KQ_DELIVERABLE_* and KQ_SERVER_FIXTURE set.
#include <dlfcn.h>

#include "tests/plugin/deliverable_fixture.h"
#include "tests/support/test_paths.h"

namespace kq::testing {
namespace {

struct Identity {
  std::string name, progId, clsid, libId, iid;
};

// TEST_F with its fixture's name expanded first, so each deliverable's cases carry its name.
#define KQ_SERVER_TEST(fixture, name) TEST_F(fixture, name)

class KQ_SERVER_FIXTURE : public DeliverableTest {
 protected:
  const Identity id{KQ_DELIVERABLE_NAME, KQ_DELIVERABLE_NAME ".KQ", KQ_DELIVERABLE_CLSID,
                    KQ_DELIVERABLE_LIBID, KQ_DELIVERABLE_IID};
  std::string Library() const { return DeliverablePath(id.name); }
};

KQ_SERVER_TEST(KQ_SERVER_FIXTURE, ExportsOnlyTheFourEntryPoints) {
  EXPECT_EQ(ExportedNames(Library()),
            (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                   "DllUnregisterServer"}));
}

KQ_SERVER_TEST(KQ_SERVER_FIXTURE, RegistersItsClassTypeLibraryAndInterface) {
  com::RegisterServer(Library());
  const com::Registry reg = com::Registry::Load(registry);
  const auto cls = com::FindClassByProgId(reg, id.progId);
  ASSERT_TRUE(cls.has_value());
  EXPECT_EQ(cls->clsid, Guid::Parse(id.clsid));
  EXPECT_EQ(cls->className, "KQ");
  EXPECT_EQ(cls->threadingModel, "Apartment");
  EXPECT_EQ(std::filesystem::weakly_canonical(cls->libraryPath),
            std::filesystem::weakly_canonical(Library()));
  EXPECT_EQ(cls->typeLib.name, id.name);
  EXPECT_EQ(cls->typeLib.libId, Guid::Parse(id.libId));
  EXPECT_EQ(cls->typeLib.major, 1);
  EXPECT_EQ(cls->typeLib.minor, 0);
  const auto itf = com::FindInterface(reg, Guid::Parse(id.iid));
  ASSERT_TRUE(itf.has_value());
  EXPECT_EQ(itf->name, "_KQ");
  EXPECT_TRUE(itf->hidden);
  EXPECT_TRUE(itf->dual);
  EXPECT_EQ(itf->members, (std::vector<com::MemberInfo>{{"ShowA", com::InvokeKind::Method}}));
}

KQ_SERVER_TEST(KQ_SERVER_FIXTURE, UnregisteringRemovesExactlyItsOwnEntries) {
  com::Registry::Update(registry, [](com::Registry& r) {
    r.Set("ProgID\\Other.Thing", "Thing");
    r.Set("CLSID\\{00000000-0000-0000-0000-000000000001}", "Thing");
  });
  const std::string before = [&] {
    std::ifstream in(registry);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  com::RegisterServer(Library());
  EXPECT_GT(com::Registry::Load(registry).size(), 2u);
  com::UnregisterServer(Library());
  std::ifstream in(registry);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

KQ_SERVER_TEST(KQ_SERVER_FIXTURE, ShowAByNameRecordsTheContext) {
  com::RegisterServer(Library());
  Ref<com::IDispatch> kq = com::CreateObject(id.progId);
  ASSERT_TRUE(kq);
  Variant user(std::string("admin")), title(std::string("月报")), caption(std::string("cap"));
  Variant date(Date::FromYmdHms(2021, 3, 15, 14, 0, 0));
  CallShowA(kq, user, title, "DimAttenResult", caption, &date, int16_t{4});
  // By-reference arguments are not written back.
  EXPECT_EQ(user.ToString(), "admin");
  EXPECT_EQ(title.ToString(), "月报");
  EXPECT_EQ(caption.ToString(), "cap");
  EXPECT_EQ(date.ToDate().serial(), Date::FromYmdHms(2021, 3, 15, 14, 0, 0).serial());

  Ref<com::IDispatch> probe = ProbeOf(kq);
  ASSERT_TRUE(probe);
  EXPECT_EQ(Probe(probe, "User").ToString(), "admin");
  EXPECT_EQ(Probe(probe, "Title").ToString(), "月报");
  EXPECT_EQ(Probe(probe, "ReportTable").ToString(), "DimAttenResult");
  EXPECT_EQ(Probe(probe, "PersonTable").ToString(), "DimissionInfo");  // a dimission table in both
  EXPECT_TRUE(Probe(probe, "IsDimission").ToBool());
  EXPECT_EQ(Probe(probe, "PeriodDate").ToDate().serial(),
            Date::FromYmdHms(2021, 3, 15, 14, 0, 0).serial());
  EXPECT_EQ(Probe(probe, "LanguageType").ToInt32(), 4);
  EXPECT_EQ(Probe(probe, "DateQuote").ToString(), "'");
  EXPECT_TRUE(Probe(probe, "HasConnection").ToBool());
  EXPECT_TRUE(Probe(probe, "HasLanguage").ToBool());
  EXPECT_TRUE(Probe(probe, "DialogOpen").ToBool());
  ASSERT_EQ(host->language_calls.size(), 1u);
  EXPECT_EQ(host->language_calls[0].name, id.name);
  // The settings file is found from the library's own folder.
  ASSERT_FALSE(host->ini_paths.empty());
  const std::string tail = "/../system/public.sys";
  for (const std::string& p : host->ini_paths) {
    ASSERT_GT(p.size(), tail.size());
    EXPECT_EQ(p.substr(p.size() - tail.size()), tail);
    EXPECT_EQ(std::filesystem::weakly_canonical(p.substr(0, p.size() - tail.size())),
              std::filesystem::weakly_canonical(kq::test::BinDir()));
  }
}

KQ_SERVER_TEST(KQ_SERVER_FIXTURE, CanUnloadOnlyWhenNoObjectIsAlive) {
  com::RegisterServer(Library());
  Ref<com::IDispatch> kq = com::CreateObject(id.progId);
  void* lib = dlopen(Library().c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr);
  auto can_unload = reinterpret_cast<com::DllCanUnloadNowFn>(dlsym(lib, "DllCanUnloadNow"));
  ASSERT_NE(can_unload, nullptr);
  EXPECT_EQ(can_unload(), com::kFalse);
  kq.reset();
  EXPECT_EQ(can_unload(), com::kOk);
  dlclose(lib);
}

KQ_SERVER_TEST(KQ_SERVER_FIXTURE, OmittedDateAndLanguageMeanTheCurrentMonthAndZero) {
  com::RegisterServer(Library());
  Ref<com::IDispatch> kq = com::CreateObject(id.progId);
  CallShowA(kq, "clerk", "报表", "AttenResult");
  Ref<com::IDispatch> probe = ProbeOf(kq);
  EXPECT_EQ(Probe(probe, "PeriodDate").ToDate().serial(), Date::FromYmd(2024, 1, 1).serial());
  EXPECT_EQ(Probe(probe, "LanguageType").ToInt32(), 0);
  EXPECT_EQ(Probe(probe, "PersonTable").ToString(), "Persinfo");
  EXPECT_FALSE(Probe(probe, "IsDimission").ToBool());
}

KQ_SERVER_TEST(KQ_SERVER_FIXTURE, SecondShowAOnANewObjectKeepsTheOneDialog) {
  com::RegisterServer(Library());
  Ref<com::IDispatch> first = com::CreateObject(id.progId);
  CallShowA(first, "a", "报表", "AttenResult");
  Ref<com::IDispatch> second = com::CreateObject(id.progId);
  CallShowA(second, "b", "报表", "AttenResult");
  EXPECT_EQ(boxes.toolkit->OpenForms().size(), 1u);
  EXPECT_EQ(host->language_calls.size(), 1u);
  EXPECT_EQ(Probe(ProbeOf(first), "User").ToString(), "b");  // one context for all objects
}

KQ_SERVER_TEST(KQ_SERVER_FIXTURE, DateThatIsNoDateFailsBeforeTheContextChanges) {
  com::RegisterServer(Library());
  Ref<com::IDispatch> kq = com::CreateObject(id.progId);
  Variant user(std::string("first")), title(std::string("T")), caption;
  CallShowA(kq, user, title, "AttenResult", caption, nullptr, int16_t{1});
  Variant second_user(std::string("second")), bad_date(std::string("no date"));
  try {
    CallShowA(kq, second_user, title, "AttenResult", caption, &bad_date, int16_t{9});
    FAIL() << "ShowA returned";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 13);
  }
  Ref<com::IDispatch> probe = ProbeOf(kq);
  EXPECT_EQ(Probe(probe, "LanguageType").ToInt32(), 1);
  EXPECT_EQ(Probe(probe, "User").ToString(), "first");
}

KQ_SERVER_TEST(KQ_SERVER_FIXTURE, InterfaceHasOnlyShowA) {
  com::RegisterServer(Library());
  Ref<com::IDispatch> kq = com::CreateObject(id.progId);
  EXPECT_GT(kq->GetIDsOfNames("showa"), 0);
  Ref<com::IProvideTypeInfo> info = QueryAs<com::IProvideTypeInfo>(kq);
  ASSERT_TRUE(info);
  const com::InterfaceInfo itf = info->GetTypeInfo();
  EXPECT_EQ(itf.name, "_KQ");
  EXPECT_EQ(itf.iid, Guid::Parse(id.iid));
  EXPECT_TRUE(itf.hidden);
  EXPECT_TRUE(itf.dual);
  EXPECT_EQ(itf.members, (std::vector<com::MemberInfo>{{"ShowA", com::InvokeKind::Method}}));
  for (const char* name : {"User", "Dialog", "ShowB"}) {
    try {
      kq->GetIDsOfNames(name);
      ADD_FAILURE() << name << " is a member of _KQ";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 438) << name;
    }
  }
}

KQ_SERVER_TEST(KQ_SERVER_FIXTURE, FailingDatabaseReachesTheHostAsTheCallsError) {
  com::RegisterServer(Library());
  Ref<com::IDispatch> kq = com::CreateObject(id.progId);
  host->failing = {"ActiveCn"};
  try {
    CallShowA(kq, "a", "报表", "AttenResult");
    FAIL() << "ShowA returned";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 5);
  }
  EXPECT_FALSE(Probe(ProbeOf(kq), "DialogOpen").ToBool());
}

}  // namespace
}  // namespace kq::testing

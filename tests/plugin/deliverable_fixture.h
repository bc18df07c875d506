#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "platform/basic/clock.h"
#include "platform/com/create_object.h"
#include "platform/com/in_process_server.h"
#include "platform/com/registry.h"
#include "platform/com/server_registration.h"
#include "platform/ui/edition.h"
#include "tests/dialog/dialog_fixture.h"
#include "tests/support/test_paths.h"

namespace kq::testing {

// Where the build puts the real deliverables.
inline std::string DeliverablePath(const std::string& name) {
  return kq::test::BinDir() + "/lib" + name + ".so";
}

// The probe a KQ object hands out for this interface (a test-only view of the module).
inline const Guid& ProbeIid() {
  static const Guid iid = Guid::Parse("{46A46519-0541-49F0-AA46-00CB311BB03F}");
  return iid;
}

inline Ref<com::IDispatch> ProbeOf(const Ref<com::IDispatch>& kq) {
  return QueryAs<com::IDispatch>(Ref<IUnknown>::Adopt(kq->QueryInterface(ProbeIid())));
}

inline Variant Probe(const Ref<com::IDispatch>& probe, const std::string& name) {
  return com::CallByName(probe, name, com::InvokeKind::PropertyGet);
}

// The names `nm -D --defined-only` lists for a shared object.
inline std::set<std::string> ExportedNames(const std::string& library) {
  std::set<std::string> names;
  FILE* pipe = popen(("nm -D --defined-only '" + library + "'").c_str(), "r");
  if (!pipe) return names;
  char line[1024];
  while (fgets(line, sizeof line, pipe)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const auto last = s.rfind(' ');
    if (last != std::string::npos) names.insert(s.substr(last + 1));
  }
  pclose(pipe);
  return names;
}

// A registry file of its own, the fake host on the fixture database, the headless toolkit.
class DeliverableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry = folder.path + "/registry";
    setenv("KQ_REGISTRY", registry.c_str(), 1);
    ui::SetEdition(ui::Edition::Simplified);
    SetClock(Date::FromYmdHms(2024, 1, 31, 9, 30, 5));
    const std::string db =
        CreateHostDatabase(folder.path, std::string(kPeople) + kDictionary);
    host = std::make_unique<FakeHost>(OpenHostDatabase(db));
    host->main_tree = {{"Root", "", "组织"}, {"Root.0", "Root", "F1"}};
  }
  void TearDown() override {
    // The libraries stay loaded for the whole process; close what this test opened.
    for (const Ref<ui::Form>& form : boxes.toolkit->OpenForms()) form->Unload();
    host.reset();
    unsetenv("KQ_REGISTRY");
    ResetClock();
    ui::SetEdition(std::nullopt);
  }

  // ShowA by name with the host's passing: three texts by reference, the table by value,
  // the optional date by reference and the language code by value.
  void CallShowA(const Ref<com::IDispatch>& kq, Variant& user, Variant& title,
                 const std::string& table, Variant& caption, Variant* date,
                 std::optional<int16_t> language) {
    com::Arg args[] = {com::Arg::ByRef(user),
                       com::Arg::ByRef(title),
                       com::Arg::ByVal(table),
                       com::Arg::ByRef(caption),
                       date ? com::Arg::ByRef(*date) : com::Arg::Missing(),
                       language ? com::Arg::ByVal(*language) : com::Arg::Missing()};
    com::CallByName(kq, "ShowA", com::InvokeKind::Method, args);
  }
  void CallShowA(const Ref<com::IDispatch>& kq, const std::string& user, const std::string& title,
                 const std::string& table) {
    Variant u(user), t(title), c(std::string("caption"));
    CallShowA(kq, u, t, table, c, nullptr, std::nullopt);
  }

  TempFolder folder;
  std::string registry;
  std::unique_ptr<FakeHost> host;
  ScopedHeadless boxes;
};

}  // namespace kq::testing

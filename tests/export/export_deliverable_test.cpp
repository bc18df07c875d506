// The confirm command inside the real deliverables: each library, installed in a folder of
// its own, takes Model and Excel from beside that folder and runs the engine it installed.
#include <filesystem>

#include "tests/export/export_fixture.h"
#include "tests/plugin/deliverable_fixture.h"
#include "tests/support/test_paths.h"

namespace kq::testing {
namespace {

namespace fsys = std::filesystem;

class DeliverableExport : public DeliverableTest {
 protected:
  // <folder>/inst/bin links to the built libraries, so that a deliverable loaded from there
  // sees <folder>/inst/bin as its own folder.
  std::string InstallDeliverables() {
    const std::string root = folder.path + "/inst";
    fsys::create_directories(root + "/bin");
    fsys::create_directories(root + "/Model");
    for (const auto& e : fsys::directory_iterator(kq::test::BinDir()))
      if (e.path().extension() == ".so")
        fsys::create_symlink(e.path(), root + "/bin/" + e.path().filename().string());
    return root;
  }
  ui::Form& Dialog() {
    ui::Form* form = boxes.toolkit->FindOpenForm("frmMonthSheet");
    if (!form) throw std::runtime_error("no dialog open");
    return *form;
  }
};

TEST_F(DeliverableExport, ConfirmRunsTheInstalledEngineWithTheInstallationsFolders) {
  // The template is no workbook: an engine that opens its copy says so in its failure box.
  const struct {
    const char* name;
    const char* title;
    const char* prefix;
    const char* box;  // the start of the one box shown, "" for none
    const char* status;
  } cases[] = {
      {"monthsheet", "考勤月报表", "考勤月报表", "1004:", "考勤月报表输出失败！"},
      {"tallysheet", "考勤汇总表", "考勤汇总表", "1004:", "报表输出失败！"},
  };
  const std::string root = InstallDeliverables();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string prefix = c.prefix;
    Installation::Write(root + "/Model/" + prefix + ".xls");
    fsys::create_directories(root + "/Excel");
    Installation::Write(root + "/Excel/" + prefix + "_20240101080000_1.xls");

    com::RegisterServer(root + "/bin/lib" + c.name + ".so");
    Ref<com::IDispatch> kq = com::CreateObject(std::string(c.name) + ".KQ");
    ASSERT_TRUE(kq);
    CallShowA(kq, "admin", c.title, "AttenResult");
    Dialog().Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
    boxes.toolkit->ClearRecord();
    Dialog().Get<ui::CommandButton>("CmdConfirm").Press();

    // The engine ran: its own box, if any, and its outcome in the status bar.
    const std::vector<std::string> shown = boxes.Boxes();
    if (*c.box) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].rfind(std::string("提示信息|") + c.box, 0), 0u) << shown[0];
    } else {
      EXPECT_TRUE(shown.empty()) << shown.front();
    }
    EXPECT_EQ(Dialog().Get<ui::StatusBar>("StatusBar").PanelText(1), c.status);
    std::vector<std::string> outputs;
    for (const std::string& name : Installation::Names(root + "/Excel"))
      if (name.rfind(prefix + "_", 0) == 0) outputs.push_back(name);
    // The earlier output is gone, and the failed run (the template is no workbook) left
    // nothing under a report's name.
    EXPECT_EQ(outputs, std::vector<std::string>{});
    EXPECT_EQ(Installation::Content(root + "/Model/" + prefix + ".xls"),
              "workbook " + prefix + ".xls");
    Dialog().Unload();
  }
}

}  // namespace
}  // namespace kq::testing

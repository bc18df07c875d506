// The confirm command inside the real deliverables: each library, installed in a folder of
// its own, takes Model and Excel from beside that folder and runs the engine it installed.
#include <filesystem>

#include "tests/common/deliverable_fixture.h"
#include "tests/common/export_fixture.h"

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
    for (const auto& e : fsys::directory_iterator(KQ_BIN_DIR))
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
  const struct {
    const char* name;
    const char* title;
    const char* prefix;
    const char* engine_text;
  } cases[] = {
      {"monthsheet", "考勤月报表", "考勤月报表",
       "The monthly report engine is not available in this build."},
      {"tallysheet", "考勤汇总表", "考勤汇总表",
       "The summary report engine is not available in this build."},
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

    // The engine ran: nothing reached the failure box, and its own message is the outcome.
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front();
    EXPECT_EQ(Dialog().Get<ui::StatusBar>("StatusBar").PanelText(1), c.engine_text);
    EXPECT_EQ(Installation::Names(root + "/Excel"), std::vector<std::string>{});
    EXPECT_TRUE(fsys::exists(root + "/Model/" + prefix + ".xls"));
    Dialog().Unload();
  }
}

}  // namespace
}  // namespace kq::testing

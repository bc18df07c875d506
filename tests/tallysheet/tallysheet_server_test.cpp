// libtallysheet.so loaded through the registry, as the host loads it, and beside monthsheet.
#include <fstream>

#define KQ_DELIVERABLE_NAME "tallysheet"
#define KQ_DELIVERABLE_CLSID "{AC45BF0D-EBE0-49F7-B533-D8821C7E143D}"
#define KQ_DELIVERABLE_LIBID "{FB9E12B7-03CB-4716-89A8-15D35AF12AEC}"
#define KQ_DELIVERABLE_IID "{22044BC2-EA74-4E7F-BC1F-63723E768B15}"
#define KQ_SERVER_FIXTURE TallysheetServer
#include "tests/plugin/deliverable_cases.h"

namespace kq::testing {
namespace {

TEST_F(TallysheetServer, TallysheetDimissionForAnyDimTable) {
  com::RegisterServer(Library());
  Ref<com::IDispatch> kq = com::CreateObject("tallysheet.KQ");
  CallShowA(kq, "a", "报表", "dImWage");
  EXPECT_EQ(Probe(ProbeOf(kq), "PersonTable").ToString(), "DimissionInfo");
}

TEST_F(TallysheetServer, BothDeliverablesInOneProcessKeepSeparateContexts) {
  com::RegisterServer(DeliverablePath("monthsheet"));
  com::RegisterServer(Library());
  Ref<com::IDispatch> month = com::CreateObject("monthsheet.KQ");
  Ref<com::IDispatch> tally = com::CreateObject("tallysheet.KQ");
  CallShowA(month, "m-user", "考勤月报表", "AttenResult");
  CallShowA(tally, "t-user", "汇总表", "DimWage");
  Ref<com::IDispatch> mp = ProbeOf(month), tp = ProbeOf(tally);
  EXPECT_EQ(Probe(mp, "User").ToString(), "m-user");
  EXPECT_EQ(Probe(tp, "User").ToString(), "t-user");
  EXPECT_EQ(Probe(mp, "PersonTable").ToString(), "Persinfo");
  EXPECT_EQ(Probe(tp, "PersonTable").ToString(), "DimissionInfo");
  EXPECT_EQ(boxes.toolkit->OpenForms().size(), 2u);  // one dialog each

  // Each dialog is its own deliverable's: tallysheet's has the wage types.
  Ref<ui::Form> month_form = QueryAs<ui::Form>(Probe(mp, "Dialog").ToObject());
  Ref<ui::Form> tally_form = QueryAs<ui::Form>(Probe(tp, "Dialog").ToObject());
  ASSERT_TRUE(month_form && tally_form);
  EXPECT_NE(month_form.get(), tally_form.get());
  EXPECT_EQ(month_form->FindControl("CmbWageType"), nullptr);
  EXPECT_NE(tally_form->FindControl("CmbWageType"), nullptr);
  EXPECT_EQ(tally_form->Caption(), "汇总表");

  // A click in one dialog sets only that deliverable's group condition.
  tally_form->Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  EXPECT_EQ(Probe(tp, "GroupCondition").ToString(), " Factory='F1' ");
  EXPECT_EQ(Probe(mp, "GroupCondition").ToString(), "");

  // Closing writes each deliverable's own section.
  month_form->Get<ui::CommandButton>("cmdClose").Press();
  tally_form->Get<ui::CommandButton>("cmdClose").Press();
  EXPECT_EQ(host->ini["考勤月报表"]["EndDateValue"], "31");
  EXPECT_EQ(host->ini["汇总表"]["EndDateValue"], "30");
  EXPECT_EQ(host->ini["汇总表"]["Title"], "汇总表");
}

}  // namespace
}  // namespace kq::testing

// What ShowA records, per deliverable, and how it fails.
#include "plugin/show_a.h"

#include "tests/dialog/dialog_fixture.h"

namespace kq::testing {
namespace {

using common::Flavour;

class ShowATest : public DialogTest {};

TEST_F(ShowATest, RecordsTheContext) {
  struct Case {
    Flavour flavour;
    const char* table;
    std::optional<Date> date;
    const char* person_table;
    bool dimission;
    double period;
  } cases[] = {
      {Flavour::Monthsheet, "AttenResult", std::nullopt, "Persinfo", false,
       Date::FromYmd(2024, 1, 1).serial()},
      {Flavour::Monthsheet, "DimAttenResult", Date::FromYmdHms(2021, 3, 15, 14, 0, 0),
       "DimissionInfo", true, Date::FromYmdHms(2021, 3, 15, 14, 0, 0).serial()},
      {Flavour::Monthsheet, "dimAttenResult2", Date(), "Persinfo", false,
       Date::FromYmd(2024, 1, 1).serial()},
      {Flavour::Tallysheet, "DimWage", Date::FromYmd(2021, 3, 1), "DimissionInfo", true,
       Date::FromYmd(2021, 3, 1).serial()},
      {Flavour::Tallysheet, "AttenResult", std::nullopt, "Persinfo", false,
       Date::FromYmd(2024, 1, 1).serial()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(common::FlavourName(c.flavour)) + " " + c.table);
    SetUpFor(c.flavour);
    Show(c.table, c.date, 7, "报表");
    const common::ReportContext& ctx = common::Context();
    EXPECT_EQ(ctx.User, "admin");
    EXPECT_EQ(ctx.Title, "报表");
    EXPECT_EQ(ctx.ReportTable, c.table);
    EXPECT_EQ(ctx.PersonTable, c.person_table);
    EXPECT_EQ(ctx.IsDimission, c.dimission);
    EXPECT_EQ(ctx.PeriodDate.serial(), c.period);
    EXPECT_EQ(ctx.LanguageType.value(), 7);
    EXPECT_EQ(ctx.Connection, host->connection);
    EXPECT_NE(common::FrmMonthSheet::Open(), nullptr);
    EXPECT_EQ(host->database_objects, 1);
    TearDown();
  }
}

TEST_F(ShowATest, FailingDatabaseComponentEndsShowABeforeTheDialog) {
  SetUpFor(Flavour::Monthsheet);
  Show("AttenResult", Date::FromYmd(2021, 3, 1), 1, "first");
  common::FrmMonthSheet::ResetModule();  // as if the dialog had been closed
  host->failing = {"ActiveCn"};
  try {
    Show("DimAttenResult", Date::FromYmd(2022, 5, 1), 2, "second");
    FAIL() << "ShowA returned";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 5);
  }
  const common::ReportContext& ctx = common::Context();
  EXPECT_EQ(ctx.LanguageType.value(), 2);  // already overwritten
  EXPECT_EQ(ctx.Title, "first");
  EXPECT_EQ(ctx.ReportTable, "AttenResult");
  EXPECT_EQ(common::FrmMonthSheet::Open(), nullptr);
  EXPECT_TRUE(boxes.toolkit->OpenForms().empty());
}

TEST_F(ShowATest, HostWithoutAConnectionFailsAtTheDialogsLoad) {
  SetUpFor(Flavour::Monthsheet);
  host->connection = Ref<ado::Connection>();  // ActiveCn gives Nothing
  try {
    Show("AttenResult");
    FAIL() << "ShowA returned";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 91);
  }
  EXPECT_FALSE(common::Context().Connection);
  EXPECT_EQ(common::FrmMonthSheet::Open(), nullptr);
  EXPECT_TRUE(boxes.toolkit->OpenForms().empty());
}

TEST_F(ShowATest, UncreatableDatabaseComponentFailsWith429) {
  SetUpFor(Flavour::Tallysheet);
  host->uncreatable = {"corekit.cls_database"};
  try {
    Show("AttenResult");
    FAIL() << "ShowA returned";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 429);
  }
  EXPECT_EQ(common::FrmMonthSheet::Open(), nullptr);
}

TEST_F(ShowATest, FailingLoadStepLeavesNoDialog) {
  SetUpFor(Flavour::Monthsheet);
  host->uncreatable = {"hub_shared.classmodule"};
  EXPECT_THROW(Show("AttenResult"), RuntimeError);
  EXPECT_EQ(common::FrmMonthSheet::Open(), nullptr);
  EXPECT_TRUE(boxes.toolkit->OpenForms().empty());
  EXPECT_TRUE(host->ini_writes.empty());  // no unload step for a dialog that never loaded
}

TEST_F(ShowATest, SecondShowABringsTheOpenDialogToTheFront) {
  SetUpFor(Flavour::Monthsheet);
  Show("AttenResult");
  ui::Form* dialog = &Dialog().form();
  Ref<ui::Form> other = ui::Form::Create();
  other->SetName("hostWindow");
  other->Show();
  ASSERT_EQ(boxes.toolkit->OpenForms().back().get(), other.get());
  Show("AttenResult");
  ASSERT_EQ(boxes.toolkit->OpenForms().size(), 2u);
  EXPECT_EQ(boxes.toolkit->OpenForms().back().get(), dialog);
  other->Unload();
}

TEST_F(ShowATest, DialogShowsModelessWithItsLayout) {
  SetUpFor(Flavour::Monthsheet);
  Show("AttenResult");
  ui::Form& form = Dialog().form();
  EXPECT_EQ(form.Name(), "frmMonthSheet");
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.Width(), 6240);
  EXPECT_EQ(form.Height(), 5670);
  EXPECT_FALSE(Get<ui::ProgressBar>("ProgressBar").Visible());
  EXPECT_EQ(boxes.toolkit->FindOpenForm("frmMonthSheet"), &form);
}

}  // namespace
}  // namespace kq::testing

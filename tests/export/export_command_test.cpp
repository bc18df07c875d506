// The confirm command of both deliverables, driven through the dialog's CmdConfirm against
// the fake host, a real SQLite dictionary and a real installation folder.
#include "export/export_command.h"

#include "dialog/frm_month_sheet.h"
#include "tests/dialog/dialog_fixture.h"
#include "tests/export/export_fixture.h"

namespace kq::testing {
namespace {

using common::Flavour;
using Names = std::vector<std::string>;

// Report tables of the dictionary: WageDetail lists EmpID and WageType (ID mode), MonthSum
// only WageType and PlainSum neither (condition mode).
constexpr const char* kReportTables = R"(
INSERT INTO TableInfo VALUES ('WageDetail', 'EmpID', '工号'), ('WageDetail', 'WageType', '薪资类别'),
  ('MonthSum', 'WageType', '薪资类别'), ('MonthSum', 'Days', '天数'), ('PlainSum', 'Days', '天数');
INSERT INTO Dict_Pub VALUES (13, 10, 'O''Hara'), (14, 10, ' 计件 ');
)";

// Open prepares the dialog and the folders, a test then adds files and makes its choices, and
// Confirm runs the command. What happened is read from the engine's requests, the status text, the
// recorded boxes and the names left on disk.
class ExportCommand : public DialogTest {
 protected:
  void Open(Flavour flavour, const std::string& table, const std::string& title = "考勤月报表") {
    SetUpFor(flavour, std::string(kDictionary) + kReportTables);
    // Cases in a loop each get a fresh installation and a fresh record of boxes.
    install.reset();
    // The whole tree goes, so files that an earlier case left or renamed cannot match in the next
    // one. The new Installation makes bin and Model; Excel appears when AddOutputs needs it.
    std::filesystem::remove_all(folder.path + "/inst");
    install.emplace(folder.path + "/inst");
    boxes.toolkit->ClearRecord();
    Show(table, Date::FromYmd(2024, 3, 1), 0, title);
  }
  // Tests that loop call this after each case and the framework calls it once more at the end, so
  // every step here has to bear a second call.
  void TearDown() override {
    install.reset();
    DialogTest::TearDown();
  }
  // The command runs to its end inside Press, so answers to its boxes have to be queued before
  // this call.
  void Confirm() { Get<ui::CommandButton>("CmdConfirm").Press(); }
  ui::ListBox& List() { return Get<ui::ListBox>("lstEmpInfo"); }
  // Records the status text that the engine finds when it starts.
  void WatchStatus() {
    // The hook runs inside the engine call, the one moment when the progress text can be seen
    // before the outcome replaces it.
    engine.on_run = [this](common::ExportRequest&) { during.push_back(Status()); };
  }
  // The stamp is a constant, so these tests rely on a clock that stands still. The last part is
  // the number of entries taken, not the engine's result: three entries give "_3.xls" even when
  // the engine answers 0.
  std::string OutputOf(const std::string& prefix, int count) {
    return install->Excel() + prefix + "_20240131093005_" + std::to_string(count) + ".xls";
  }

  std::optional<Installation> install;
  // Lives as long as the test, not as long as one Open, so requests pile up over the cases of a
  // loop unless they are cleared.
  RecordingEngine engine;
  std::vector<std::string> during;
};

// The number is what stands before the first run of five blanks, without leading blanks. A longer
// run still counts, as in "0012" with six; two blanks, or a tab followed by four, do not, and the
// answer is then empty.
TEST(EmployeeNumber, FromListEntries) {
  const struct {
    const char* entry;
    const char* number;
  } cases[] = {
      {"0012     王小明", "0012"},
      {"00123     王大", "00123"},
      {"0012      长空格", "0012"},
      {"  0012     前空格", "0012"},
      {"0012  两个空格", ""},
      {"0012", ""},
      {"", ""},
      {"王 小     明", "王 小"},
      {"0012\t    制表", ""},
      {"A  B     C     D", "A  B"},
      {"     只有名字", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(common::EmployeeNumberOf(c.entry), c.number) << c.entry;
}

// The count is the difference of the calendar days plus one, so a reversed range gives 0 or less
// instead of an error: 10 March back to 1 March is -9 + 1 = -8.
TEST(DayCount, CountsCalendarDaysBothEndsIncluded) {
  const struct {
    Date begin, end;
    // The type tops out at 32767, which the last case reaches exactly with an end 32766 days after
    // the begin.
    int16_t days;
  } cases[] = {
      {Date::FromYmd(2024, 3, 1), Date::FromYmd(2024, 3, 1), 1},
      {Date::FromYmd(2024, 3, 1), Date::FromYmd(2024, 3, 31), 31},
      {Date::FromYmd(2024, 2, 1), Date::FromYmd(2024, 2, 29), 29},
      {Date::FromYmd(2023, 12, 26), Date::FromYmd(2024, 1, 25), 31},
      {Date::FromYmd(2024, 3, 2), Date::FromYmd(2024, 3, 1), 0},
      {Date::FromYmd(2024, 3, 10), Date::FromYmd(2024, 3, 1), -8},
      // The time of day plays no part.
      {Date::FromYmdHms(2024, 3, 1, 23, 0, 0), Date::FromYmdHms(2024, 3, 2, 1, 0, 0), 2},
      {Date::FromYmdHms(2024, 3, 1, 1, 0, 0), Date::FromYmdHms(2024, 3, 1, 23, 0, 0), 1},
      // Across the zero date, where a serial's fraction runs forwards from its day.
      {Date::FromYmdHms(1899, 12, 29, 18, 0, 0), Date::FromYmdHms(1899, 12, 31, 6, 0, 0), 3},
      {Date::FromYmd(1900, 1, 1), Date::FromYmd(1900, 1, 1).AddDays(32766), 32767},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::DayCountOf(c.begin, c.end).value(), c.days)
        << c.begin.Format("yyyy-mm-dd hh:nn") << " .. " << c.end.Format("yyyy-mm-dd hh:nn");
}

TEST(DayCount, TooLongARangeOverflows) {
  const Date begin = Date::FromYmd(1900, 1, 1);
  // 32767 days further on makes a count of 32768, the first that no longer fits.
  for (int extra : {32767, 40000}) {
    try {
      common::DayCountOf(begin, begin.AddDays(extra));
      // Without this line a call that raises nothing would let the test pass.
      ADD_FAILURE() << extra;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), ErrorNumber::kOverflow);
    }
  }
}

// The blanks go first, then the value decides and not the length: "03" is below ten and becomes
// "003", while "10" stays as it is.
TEST(SummaryMonth, ZeroInFrontBelowTen) {
  const struct {
    const char* typed;
    const char* text;
  } cases[] = {{"3", "03"},  {" 3 ", "03"}, {"9", "09"}, {"10", "10"},
               {"12", "12"}, {"03", "003"}, {"0", "00"}};
  for (const auto& c : cases) EXPECT_EQ(common::SummaryMonthText(c.typed), c.text) << c.typed;
}

TEST_F(ExportCommand, NodeWithNothingSelectedExportsEveryEntry) {
  Open(Flavour::Monthsheet, "AttenResult");
  install->AddTemplates({"考勤月报表.xls"});
  // An output with another stamp and count, there to be deleted by the confirmation.
  install->AddOutputs({"考勤月报表_20240101080000_9.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  ASSERT_EQ(List().ListCount(), 3);
  WatchStatus();
  // The success text takes its number from this result, while the progress text and the file name
  // count the entries.
  engine.result = 3;
  Confirm();

  ASSERT_EQ(engine.requests.size(), 1u);
  // This refers into the engine's vector, which may move when another request is added, so it must
  // not be used after the second Confirm below.
  const common::ExportRequest& r = engine.requests[0];
  EXPECT_EQ(r.EmployeeIds, (Names{"0012", "00123", "0100"}));
  EXPECT_EQ(r.ProgressBar, &Get<ui::ProgressBar>("ProgressBar"));
  EXPECT_EQ(r.TemplatePath, install->Model() + "考勤月报表.xls");
  EXPECT_EQ(r.OutputPath, OutputOf("考勤月报表", 3));
  EXPECT_EQ(r.ReportTableName, "AttenResult");
  EXPECT_EQ(r.DayCount.value(), 31);
  EXPECT_EQ(r.BeginDate, Date::FromYmd(2024, 3, 1));
  EXPECT_EQ(r.EndDate, Date::FromYmd(2024, 3, 31));
  EXPECT_EQ(r.YearText, "2024");
  EXPECT_EQ(r.MonthText, "3");
  EXPECT_EQ(r.Condition, "");
  EXPECT_EQ(r.LastErrorText, "");
  EXPECT_EQ(during, Names{"您已选取[3]人的信息进行输出，正在处理中……"});
  EXPECT_EQ(Status(), "考勤月报表输出成功！本次共输出人数：3");
  // The earlier output was deleted, and the recording engine writes no file of its own.
  EXPECT_TRUE(install->ExcelNames().empty());
  EXPECT_TRUE(boxes.Boxes().empty());
  // monthsheet keeps the node's condition, so the next confirmation exports again.
  EXPECT_EQ(common::GroupCondition(), " Factory='F1' ");
  Confirm();
  EXPECT_EQ(engine.requests.size(), 2u);
}

TEST_F(ExportCommand, SearchWithSelectedEntriesExportsExactlyThoseInListOrder) {
  Open(Flavour::Monthsheet, "AttenResult");
  install->AddTemplates({"考勤月报表.xls"});
  // The search lists two entries, so the two added below stand at index 2 and 3.
  Search("", "王");
  List().AddItem("0300  两个空格");
  List().AddItem("0400     李");
  // The clicks come in the order 3, 0, 2, yet the request follows the list: 0, 2, 3.
  List().CtrlClickItem(3);
  List().CtrlClickItem(0);
  List().CtrlClickItem(2);
  Confirm();
  ASSERT_EQ(engine.requests.size(), 1u);
  // An entry without five blanks gives an empty number that keeps its place.
  EXPECT_EQ(engine.requests[0].EmployeeIds, (Names{"0012", "", "0400"}));
  // The entry with the empty number is counted too, hence 3 and not 2.
  EXPECT_EQ(engine.requests[0].OutputPath, OutputOf("考勤月报表", 3));
}

// A search leaves no node condition behind. With no entry selected either, there is nothing to say
// whom to export, and the command stops with a status text instead of a box.
TEST_F(ExportCommand, SearchWithNothingSelectedStopsAtTheEmployeeCheck) {
  for (Flavour flavour : {Flavour::Monthsheet, Flavour::Tallysheet}) {
    SCOPED_TRACE(std::string(common::FlavourName(flavour)));
    Open(flavour, "WageDetail", "考勤汇总表");
    // Both files must survive, which shows that this stop comes before earlier outputs are
    // deleted.
    install->AddOutputs({"考勤月报表_20231201080000_3.xls", "考勤汇总表_20231201080000_3.xls"});
    Search("", "王");
    ASSERT_EQ(List().ListCount(), 2);
    Confirm();
    EXPECT_TRUE(engine.requests.empty());
    EXPECT_EQ(Status(), flavour == Flavour::Monthsheet ? "请选择人员,再输出考勤月报表！"
                                                       : "请选择人员,再输出报表！");
    // The focus moves to the list, where the user has to make the choice.
    EXPECT_EQ(Dialog().form().ActiveControl(), &List());
    EXPECT_EQ(install->ExcelNames().size(), 2u);
    EXPECT_TRUE(boxes.Boxes().empty());
    TearDown();
  }
}

// Year and month pass when they are numbers once their blanks are trimmed. An empty field, "abc"
// or a month written as a Chinese numeral stops the command.
TEST_F(ExportCommand, PeriodCheck) {
  const struct {
    const char* year;
    const char* month;
    bool passes;
  } cases[] = {{"2024", "3", true}, {" 2024 ", " 3 ", true}, {"2024", "", false},
               {"", "3", false},    {"abc", "3", false},     {"2024", "三", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.year + "' '" + c.month + "'");
    Open(Flavour::Tallysheet, "WageDetail", "考勤汇总表");
    install->AddTemplates({"考勤汇总表.xls"});
    Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
    // A text that the failing cases have to replace, so a status left untouched would be noticed.
    Dialog().SetStatus("earlier");
    Get<ui::TextBox>("TxtYear").SetText(c.year);
    Get<ui::TextBox>("TxtMonth").SetText(c.month);
    Confirm();
    EXPECT_EQ(engine.requests.size(), c.passes ? 1u : 0u);
    if (c.passes) {
      EXPECT_EQ(engine.requests[0].YearText, "2024");
      EXPECT_EQ(engine.requests[0].MonthText, "03");
    } else {
      EXPECT_EQ(Status(), "请选择年份与月份！");
      // The node is still there after this stop, so the check comes before the ID mode empties the
      // condition.
      EXPECT_FALSE(common::GroupCondition().empty());
    }
    engine.requests.clear();
    TearDown();
  }
}

TEST_F(ExportCommand, MonthsheetKeepsTheMonthAsTypedAndCountsOneDay) {
  Open(Flavour::Monthsheet, "AttenResult");
  install->AddTemplates({"考勤月报表.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  Get<ui::TextBox>("TxtMonth").SetText(" 3 ");  // the pickers follow it; set them after
  Get<ui::DatePicker>("dtpBeginDate").SetValue(Date::FromYmd(2024, 3, 5));
  Get<ui::DatePicker>("dtpEndDate").SetValue(Date::FromYmd(2024, 3, 5));
  Confirm();
  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_EQ(engine.requests[0].DayCount.value(), 1);
  // The blanks are trimmed but no zero is put in front, unlike tallysheet, which makes "03" of the
  // same input.
  EXPECT_EQ(engine.requests[0].MonthText, "3");
}

TEST_F(ExportCommand, RangeTooLongForTheDayCountEndsInTheFailureBox) {
  Open(Flavour::Monthsheet, "AttenResult");
  install->AddTemplates({"考勤月报表.xls"});
  install->AddOutputs({"考勤月报表_20231201080000_3.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  Get<ui::DatePicker>("dtpBeginDate").SetValue(Date::FromYmd(1900, 1, 1));
  // 1 January 1900 to 1 January 1990 is 32872 days apart, so the count of 32873 is beyond 32767
  // and raises the overflow.
  Get<ui::DatePicker>("dtpEndDate").SetValue(Date::FromYmd(1990, 1, 1));
  Dialog().SetStatus("earlier");
  Confirm();
  EXPECT_TRUE(engine.requests.empty());
  EXPECT_EQ(boxes.Boxes(), Names{"提示信息|6:Overflow|0"});
  EXPECT_EQ(Status(), "");                                        // step 1 was done
  EXPECT_EQ(install->ExcelNames(), Names{"考勤月报表_20231201080000_3.xls"});  // step 7 was not
}

// Results from 0 up are successes and show their number, whatever the error text says. Any
// negative result is a failure, which shows the engine's text if there is one and the flavour's
// general text if not.
TEST_F(ExportCommand, OutcomeTexts) {
  const struct {
    Flavour flavour;
    int16_t result;
    const char* error;
    const char* status;
  } cases[] = {
      {Flavour::Monthsheet, 0, "", "考勤月报表输出成功！本次共输出人数：0"},
      {Flavour::Monthsheet, 25, "", "考勤月报表输出成功！本次共输出人数：25"},
      {Flavour::Monthsheet, 3, "ignored on success", "考勤月报表输出成功！本次共输出人数：3"},
      {Flavour::Monthsheet, -1, "", "考勤月报表输出失败！"},
      {Flavour::Monthsheet, -1, "没有纪录可输出！", "没有纪录可输出！"},
      {Flavour::Monthsheet, -32768, "", "考勤月报表输出失败！"},
      {Flavour::Tallysheet, 0, "", "报表输出成功！本次共输出人数：0"},
      {Flavour::Tallysheet, 32767, "", "报表输出成功！本次共输出人数：32767"},
      {Flavour::Tallysheet, -1, "", "报表输出失败！"},
      {Flavour::Tallysheet, -2, "没有记录可输出！", "没有记录可输出！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.result) + " " + c.error);
    Open(c.flavour, "WageDetail", "考勤汇总表");
    // Both templates are needed: the title is the same in all cases, but monthsheet looks for its
    // own fixed name and tallysheet for the title.
    install->AddTemplates({"考勤月报表.xls", "考勤汇总表.xls"});
    Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
    engine.result = c.result;
    // Set in every case, even to an empty text, because the engine keeps its last error from one
    // case to the next.
    engine.error = c.error;
    Confirm();
    EXPECT_EQ(engine.requests.size(), 1u);
    EXPECT_EQ(Status(), c.status);
    EXPECT_TRUE(boxes.Boxes().empty());
    engine.requests.clear();
    TearDown();
  }
}

TEST_F(ExportCommand, WhatTheTemplatesReportsLackIsSaidWithTheSuccess) {
  for (Flavour flavour : {Flavour::Monthsheet, Flavour::Tallysheet}) {
    Open(flavour, "WageDetail", "考勤汇总表");
    install->AddTemplates({"考勤月报表.xls", "考勤汇总表.xls"});
    Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
    engine.result = 2;
    // The engine records its copy before this hook runs, so LeftOut reaches the command through
    // the live request but is missing from engine.requests.
    engine.on_run = [](common::ExportRequest& r) {
      r.LeftOut = {"sheet \"S\": charts", "macros (VBA project)"};
    };
    Confirm();
    // The items follow the count in the order given, joined by "; ".
    EXPECT_EQ(Status(), std::string(flavour == Flavour::Monthsheet ? "考勤月报表" : "报表") +
                            "输出成功！本次共输出人数：2；模版中报表未能保留：sheet \"S\": charts; macros "
                            "(VBA project)");
    engine.on_run = nullptr;
    engine.requests.clear();
    TearDown();
  }
}

TEST_F(ExportCommand, AnEarlierEnginesMessageIsNotShownAgain) {
  Open(Flavour::Monthsheet, "AttenResult");
  install->AddTemplates({"考勤月报表.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  engine.result = -1;
  engine.error = "没有纪录可输出！";
  Confirm();
  EXPECT_EQ(Status(), "没有纪录可输出！");
  // With an empty error the engine writes nothing into the request, so any text still found there
  // would be left from the first run.
  engine.error.clear();
  Confirm();
  ASSERT_EQ(engine.requests.size(), 2u);
  // The copy is taken on entry, so it shows what the command handed over and not what the engine
  // wrote.
  EXPECT_EQ(engine.requests[1].LastErrorText, "");  // the request is filled anew
  EXPECT_EQ(Status(), "考勤月报表输出失败！");
  EXPECT_EQ(common::ExportRequestOfModule().LastErrorText, "");
}

// The clicked node lets the command pass the employee check, but there is no entry to take. That
// ends in a box, unlike the check itself, which writes to the status bar.
TEST_F(ExportCommand, EmptyListToTakeWholeStopsWithABox) {
  const struct {
    Flavour flavour;
    const char* box;
  } cases[] = {
      {Flavour::Monthsheet, "-|请选择人员再进行输出！|0"},
      {Flavour::Tallysheet, "提示信息|请选择人员,再输出报表！|0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    Open(c.flavour, "WageDetail", "考勤汇总表");
    install->AddTemplates({"考勤月报表.xls", "考勤汇总表.xls"});
    install->AddOutputs({"考勤月报表_20231201080000_3.xls", "考勤汇总表_20231201080000_3.xls"});
    Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
    // Emptied after the click, so the node's condition is still set while the list has nothing in
    // it.
    List().Clear();
    Confirm();
    EXPECT_TRUE(engine.requests.empty());
    EXPECT_EQ(boxes.Boxes(), Names{c.box});
    EXPECT_EQ(install->ExcelNames().size(), 2u);
    // tallysheet's ID mode has emptied the condition before the stop.
    EXPECT_EQ(common::GroupCondition().empty(), c.flavour == Flavour::Tallysheet);
    TearDown();
  }
}

TEST_F(ExportCommand, TallysheetIdModeExportsNumbersAndForgetsTheNode) {
  Open(Flavour::Tallysheet, "WageDetail", "考勤汇总表");
  install->AddTemplates({"考勤汇总表.xls"});
  // The blanks have to reach TitleText unchanged. The file names are not affected, since they
  // follow the title given to Open.
  Get<ui::TextBox>("TextTitle").SetText(" 三月 汇总 ");
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  // WageDetail lists WageType as well, but its EmpID puts it in ID mode, where the chosen wage
  // type does not enter the condition.
  Get<ui::ComboBox>("CmbWageType").SetText("月薪");
  engine.result = 3;
  Confirm();
  ASSERT_EQ(engine.requests.size(), 1u);
  const common::ExportRequest& r = engine.requests[0];
  EXPECT_EQ(r.EmployeeIds, (Names{"0012", "00123", "0100"}));
  EXPECT_EQ(r.Condition, "");
  EXPECT_EQ(r.TitleText, " 三月 汇总 ");
  EXPECT_EQ(r.MonthText, "03");
  EXPECT_EQ(r.ReportTableName, "WageDetail");
  EXPECT_EQ(r.TemplatePath, install->Model() + "考勤汇总表.xls");
  EXPECT_EQ(r.OutputPath, OutputOf("考勤汇总表", 3));
  EXPECT_EQ(Status(), "报表输出成功！本次共输出人数：3");
  EXPECT_EQ(common::GroupCondition(), "");

  // Nothing selected and no node any more: the second confirmation stops at the check.
  Confirm();
  EXPECT_EQ(engine.requests.size(), 1u);
  EXPECT_EQ(Status(), "请选择人员,再输出报表！");
}

TEST_F(ExportCommand, TallysheetConditionModeUsesTheNodeAndTheWageTypeOfEachConfirmation) {
  Open(Flavour::Tallysheet, "MonthSum", "考勤汇总表");
  install->AddTemplates({"考勤汇总表.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  ASSERT_EQ(List().ListCount(), 3);
  // Kept as a copy to compare with later, since all four confirmations must build on the same
  // unchanged node text.
  const std::string node = common::GroupCondition();
  ASSERT_FALSE(node.empty());
  List().ClickItem(1);  // the selection plays no part
  WatchStatus();

  Get<ui::ComboBox>("CmbWageType").SetText("月薪");
  Confirm();
  Get<ui::ComboBox>("CmbWageType").SetText("日薪");
  Confirm();
  // The quote has to be doubled for SQL; otherwise it would end the literal after the O.
  Get<ui::ComboBox>("CmbWageType").SetText("O'Hara");
  Confirm();
  Get<ui::ComboBox>("CmbWageType").SetListIndex(0);  // the blank first item
  Confirm();

  ASSERT_EQ(engine.requests.size(), 4u);
  EXPECT_EQ(engine.requests[0].Condition, node + " and WageType='月薪' ");
  // Had the first confirmation stored its extended text, this condition would carry both wage
  // types.
  EXPECT_EQ(engine.requests[1].Condition, node + " and WageType='日薪' ");
  EXPECT_EQ(engine.requests[2].Condition, node + " and WageType='O''Hara' ");
  // A blank choice does not drop the clause but compares with an empty text.
  EXPECT_EQ(engine.requests[3].Condition, node + " and WageType='' ");
  for (const common::ExportRequest& r : engine.requests) {
    EXPECT_TRUE(r.EmployeeIds.empty());
    EXPECT_EQ(r.OutputPath, OutputOf("考勤汇总表", 3));  // every entry counts
  }
  EXPECT_EQ(during[0], "您已选取[3]人的信息进行输出，正在处理中……");
  EXPECT_EQ(common::GroupCondition(), node);
}

TEST_F(ExportCommand, TallysheetWageTypeLosesItsSurroundingBlanks) {
  Open(Flavour::Tallysheet, "MonthSum", "考勤汇总表");
  install->AddTemplates({"考勤汇总表.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  Get<ui::ComboBox>("CmbWageType").SetText(" 计件 ");
  // Makes sure that the box itself keeps the blanks, so that their loss below is the command's
  // doing.
  ASSERT_EQ(Get<ui::ComboBox>("CmbWageType").Text(), " 计件 ");
  Confirm();
  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_EQ(engine.requests[0].Condition, common::GroupCondition() + " and WageType='计件' ");
}

TEST_F(ExportCommand, TallysheetConditionModeWithoutWageTypeHandsTheNodeAlone) {
  Open(Flavour::Tallysheet, "PlainSum", "考勤汇总表");
  install->AddTemplates({"考勤汇总表.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  // PlainSum has no WageType column, so this choice must not turn up in the condition.
  Get<ui::ComboBox>("CmbWageType").SetText("月薪");
  Confirm();
  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_EQ(engine.requests[0].Condition, common::GroupCondition());
  EXPECT_TRUE(engine.requests[0].EmployeeIds.empty());
}

TEST_F(ExportCommand, TallysheetConditionModeAfterASearch) {
  Open(Flavour::Tallysheet, "MonthSum", "考勤汇总表");
  install->AddTemplates({"考勤汇总表.xls"});
  Search("", "王");
  // After a search there is no node, so the selection is what gets the command past the employee
  // check.
  List().ClickItem(0);
  List().CtrlClickItem(1);
  Confirm();
  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_TRUE(engine.requests[0].EmployeeIds.empty());
  // The node part is empty, which leaves the clause with its leading "and" and nothing before it.
  EXPECT_EQ(engine.requests[0].Condition, " and WageType='' ");
  EXPECT_EQ(engine.requests[0].OutputPath, OutputOf("考勤汇总表", 2));
}

TEST_F(ExportCommand, TallysheetConditionModeWithAnEmptyListStillRunsTheEngine) {
  // Condition mode reads no entry, so an empty list is no stop: the engine selects by node.
  Open(Flavour::Tallysheet, "MonthSum", "考勤汇总表");
  install->AddTemplates({"考勤汇总表.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  List().Clear();
  WatchStatus();
  Confirm();
  EXPECT_TRUE(boxes.Boxes().empty());
  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_TRUE(engine.requests[0].EmployeeIds.empty());
  EXPECT_EQ(engine.requests[0].Condition, common::GroupCondition() + " and WageType='' ");
  // With no entries listed the name ends in "_0.xls", and the run still counts as a success.
  EXPECT_EQ(engine.requests[0].OutputPath, OutputOf("考勤汇总表", 0));
  EXPECT_EQ(during, Names{"您已选取[0]人的信息进行输出，正在处理中……"});
  EXPECT_EQ(Status(), "报表输出成功！本次共输出人数：0");
}

TEST_F(ExportCommand, TallysheetIdModeTakesTheSelectedEntriesOnlyAndForgetsTheNode) {
  Open(Flavour::Tallysheet, "WageDetail", "考勤汇总表");
  install->AddTemplates({"考勤汇总表.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  ASSERT_EQ(List().ListCount(), 3);
  // Clicked in the order 2, 1 but exported in list order, so "00123" comes before "0100".
  List().CtrlClickItem(2);
  List().CtrlClickItem(1);
  Confirm();
  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_EQ(engine.requests[0].EmployeeIds, (Names{"00123", "0100"}));
  EXPECT_EQ(engine.requests[0].Condition, "");
  EXPECT_EQ(engine.requests[0].OutputPath, OutputOf("考勤汇总表", 2));
  EXPECT_EQ(common::GroupCondition(), "");
  // The selection still stands, so the next confirmation passes the employee check.
  Confirm();
  EXPECT_EQ(engine.requests.size(), 2u);
}

// The title takes part in the file names that the command looks for, and a "*" there could match
// every file in Model and Excel. The command has to fail before it renames or deletes anything.
TEST_F(ExportCommand, TallysheetTitleWithAWildcardEndsInTheFailureBoxAndDeletesNothing) {
  Open(Flavour::Tallysheet, "WageDetail", "*");
  install->AddTemplates({"考勤月报表.xls", "考勤汇总表.xls"});
  install->AddOutputs({"考勤月报表_20231201080000_3.xls", "考勤汇总表_20231201080000_3.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  Confirm();
  EXPECT_TRUE(engine.requests.empty());
  ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
  EXPECT_EQ(boxes.toolkit->Shown()[0].title, "提示信息");
  // A result of 0 from rfind with position 0 means the text starts with "75:"; the wording after
  // the number is left open.
  EXPECT_EQ(boxes.toolkit->Shown()[0].text.rfind("75:", 0), 0u) << boxes.toolkit->Shown()[0].text;
  EXPECT_EQ(install->ExcelNames(), (Names{"考勤月报表_20231201080000_3.xls", "考勤汇总表_20231201080000_3.xls"}));
  EXPECT_EQ(install->ModelNames(), (Names{"考勤月报表.xls", "考勤汇总表.xls"}));
}

// When the title equals the edition's wage detail title, the ReportPay_ file is renamed to it;
// with the other titles here it is the ReportAtt_ file. The file with the other prefix keeps its
// name.
TEST_F(ExportCommand, TallysheetLegacyPrefixFollowsTheTitle) {
  const struct {
    ui::Edition edition;
    const char* title;
    Names after;
  } cases[] = {
      {ui::Edition::Simplified, "工资明细报表", {"ReportAtt_b.xls", "工资明细报表_a.xls"}},
      {ui::Edition::Simplified, "考勤汇总表", {"ReportPay_a.xls", "考勤汇总表_b.xls"}},
      // The title is compared with string 1039 of the edition in use.
      {ui::Edition::Traditional, "工資明細報表", {"ReportAtt_b.xls", "工資明細報表_a.xls"}},
      {ui::Edition::Traditional, "工资明细报表", {"ReportPay_a.xls", "工资明细报表_b.xls"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Open(Flavour::Tallysheet, "WageDetail", c.title);
    // Switched after the dialog is open, so the command has to look up its texts when the button
    // is pressed.
    ui::SetEdition(c.edition);
    install->AddTemplates({"ReportPay_a.xls", "ReportAtt_b.xls"});
    Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
    Confirm();
    EXPECT_EQ(install->ModelNames(), c.after);
    ASSERT_EQ(engine.requests.size(), 1u);
    // Names are sorted by bytes, so the file still called Report... comes first and the renamed
    // one, which starts with a Chinese character, is at index 1.
    EXPECT_EQ(engine.requests[0].TemplatePath, install->Model() + c.after[1]);
    EXPECT_EQ(engine.requests[0].OutputPath, OutputOf(c.title, 3));
    engine.requests.clear();
    TearDown();
  }
}

TEST_F(ExportCommand, MonthsheetMatchesTemplatesAndOutputsOfTheEditionInUse) {
  Open(Flavour::Monthsheet, "AttenResult");
  // One template for each edition; if both matched, the command would have to ask which one to
  // use.
  install->AddTemplates({"考勤月报表.xls", "考勤月報表.xls"});
  install->AddOutputs({"考勤月报表_20231201080000_3.xls", "考勤月報表_20231201080000_3.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  ui::SetEdition(ui::Edition::Traditional);
  WatchStatus();
  engine.result = 3;
  Confirm();
  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_EQ(engine.requests[0].TemplatePath, install->Model() + "考勤月報表.xls");
  EXPECT_EQ(engine.requests[0].OutputPath, OutputOf("考勤月報表", 3));
  // The output named in the other edition's characters does not match and stays.
  EXPECT_EQ(install->ExcelNames(), Names{"考勤月报表_20231201080000_3.xls"});
  EXPECT_EQ(during, Names{"您已選取[3]人的信息進行輸出，正在處理中……"});
  EXPECT_EQ(Status(), "考勤月報表輸出成功！本次共輸出人數：3");
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ExportCommand, MonthsheetAdoptsAttTemplatesAndAsksWhichToUse) {
  Open(Flavour::Monthsheet, "AttenResult");
  install->AddTemplates({"Att_A.xls", "Att_B.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  // The answer counts from 0, so "1" picks the second template, the one ending in _B. It must be
  // queued before Confirm, which asks while it runs.
  boxes.toolkit->QueueInput("1");
  Confirm();
  // Both files are renamed before the question, not just the one chosen; the part after "Att_" is
  // kept.
  EXPECT_EQ(install->ModelNames(), (Names{"考勤月报表_A.xls", "考勤月报表_B.xls"}));
  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_EQ(engine.requests[0].TemplatePath, install->Model() + "考勤月报表_B.xls");
}

TEST_F(ExportCommand, StopsOfTheTemplateChoiceRunNoEngine) {
  Open(Flavour::Monthsheet, "AttenResult");
  install->AddOutputs({"考勤月报表_20231201080000_3.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  Confirm();  // no template at all
  EXPECT_TRUE(engine.requests.empty());
  ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
  EXPECT_EQ(boxes.toolkit->Shown()[0].title, "提示信息");
  EXPECT_EQ(Status(), "");
  // Earlier outputs are deleted before a template is looked for, so they are gone even though this
  // run stops.
  EXPECT_TRUE(install->ExcelNames().empty());

  install->AddTemplates({"考勤月报表_A.xls", "考勤月报表_B.xls"});
  // "x" is no valid choice and leads to a further question; the No queued next ends the command.
  boxes.toolkit->QueueInput("x");
  boxes.toolkit->QueueButton(ui::MsgBoxResult::No);
  Confirm();
  EXPECT_TRUE(engine.requests.empty());
  EXPECT_EQ(Status(), "没有选择合适的模版，输出被用户中止");
}

TEST_F(ExportCommand, OtherFailuresShowNumberAndDescriptionAndKeepDoneSteps) {
  Open(Flavour::Monthsheet, "AttenResult");
  install->AddTemplates({"考勤月报表.xls"});
  install->AddOutputs({"考勤月报表_20231201080000_3.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  common::Context().Language = nullptr;  // the host's language object is gone
  Confirm();
  EXPECT_TRUE(engine.requests.empty());
  EXPECT_EQ(boxes.Boxes(), Names{"提示信息|91:Object variable or With block variable not set|0"});
  EXPECT_TRUE(install->ExcelNames().empty());  // the earlier output was deleted before
  EXPECT_EQ(Status(), "");

  // A legacy template that cannot take its new name.
  boxes.toolkit->ClearRecord();
  common::Context().Language = common::LanguageComponent::Create().object();
  std::filesystem::remove(install->Model() + "考勤月报表.xls");
  install->AddTemplates({"Att_1.xls", "Att_2.xls"});
  // A folder already holds the name that Att_2.xls should get, so that rename fails.
  std::filesystem::create_directory(install->Model() + "考勤月报表_2.xls");
  Confirm();
  EXPECT_TRUE(engine.requests.empty());
  ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
  EXPECT_EQ(boxes.toolkit->Shown()[0].title, "提示信息");
  EXPECT_EQ(boxes.toolkit->Shown()[0].text.rfind("58:", 0), 0u) << boxes.toolkit->Shown()[0].text;
  // Att_1.xls was renamed before the failure and is not put back. The last name in the list is the
  // folder, since directories are listed as well.
  EXPECT_EQ(install->ModelNames(), (Names{"Att_2.xls", "考勤月报表_1.xls", "考勤月报表_2.xls"}));
}

TEST_F(ExportCommand, WithoutAnEngineTheFailureBoxSaysSo) {
  Open(Flavour::Monthsheet, "AttenResult");
  install->AddTemplates({"考勤月报表.xls"});
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  // Takes out the engine that the fixture installed; its destructor later does the same again.
  common::InstallReportEngine(nullptr);
  Confirm();
  EXPECT_EQ(boxes.Boxes(), Names{"提示信息|91:No report engine is installed|0"});
  // The failure comes after the progress text was set, and the failure box leaves that text
  // standing.
  EXPECT_EQ(Status(), "您已选取[3]人的信息进行输出，正在处理中……");
}

}  // namespace
}  // namespace kq::testing

/*
 * Runs a month-sheet dialog without a screen for the tests built on it. SetUpFor puts the flavour,
 * context, module state, edition and clock at a known start and builds the fake host; Show then
 * opens the dialog through ShowA, and the helpers read or drive its controls by name. That state
 * is shared by the whole process, so it has to be set before the dialog opens and put back in
 * TearDown. The host records the calls it gets and holds the settings in memory, which lets a test
 * check what the dialog asked for and what it wrote.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog/frm_month_sheet.h"
#include "module/flavour.h"
#include "module/report_context.h"
#include "platform/basic/clock.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/command_button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/edition.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/spin_control.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/text_box.h"
#include "platform/ui/tree_view.h"
#include "plugin/show_a.h"
#include "tests/module/fake_host.h"

namespace kq::testing {

// The people of the fixture database; the employee 0300 has no factory.
inline constexpr const char* kPeople = R"(
INSERT INTO Persinfo VALUES
  ('0012', '王小明', 'F1', 'D1', 'T1', '月薪'),
  ('00123', '王大', 'F1', 'D1', 'T2', '日薪'),
  ('0100', '李四', 'F1', 'D2', 'T1', '月薪'),
  ('0200', 'O''Brien', 'F2', 'O''Neil''s', 'T1', '月薪'),
  ('0201', 'Smith', 'F2', 'O''Neil', 'T1', '月薪'),
  ('0300', '无厂', NULL, 'D9', 'T9', '月薪');
INSERT INTO DimissionInfo VALUES ('9001', '离职甲', 'F1', 'D1', 'T1', '月薪');
)";

// The dictionary: the tree under 组织 and the wage types under 薪资类别.
inline constexpr const char* kDictionary = R"(
INSERT INTO TableInfo VALUES ('Persinfo', 'Factory', '组织'), ('Persinfo', 'WageType', '薪资类别'),
  ('DimissionInfo', 'Factory', '组织'), ('DimissionInfo', 'WageType', '薪资类别');
INSERT INTO Dict_Pub VALUES (1, 0, '组织'), (2, 1, 'F1'), (3, 2, 'D1'), (4, 3, 'T1'), (5, 2, 'D2'),
  (6, 1, 'F2'), (10, 0, '薪资类别'), (11, 10, '月薪'), (12, 10, '日薪');
)";

// One deliverable's dialog against the fake host on a real SQLite file.
class DialogTest : public ::testing::Test {
 protected:
  // Can be called again inside a test to switch flavour or dictionary. The dictionary argument
  // replaces the default one completely, while the people stay the same.
  void SetUpFor(common::Flavour flavour, const std::string& dictionary = kDictionary) {
    common::SetFlavour(flavour);
    common::ResetContext();
    common::FrmMonthSheet::ResetModule();
    ui::SetEdition(ui::Edition::Simplified);
    // With no date passed to Show, the dialog opens on January 2024 because of this fixed clock.
    SetClock(Date::FromYmdHms(2024, 1, 31, 9, 30, 5));
    // The old host is destroyed first; the assignment below alone would build the new one while
    // the old one was still alive.
    host.reset();
    db_path = CreateHostDatabase(folder.path, std::string(kPeople) + dictionary);
    host = std::make_unique<FakeHost>(OpenHostDatabase(db_path));
    // Each entry is a key, its parent's key and a caption, with parents listed before children.
    // "Deep" sits one level below a team.
    host->main_tree = {{"Root", "", "组织"},         {"Root.0", "Root", "F1"},
                       {"Root.0.0", "Root.0", "D1"},   {"Root.0.0.0", "Root.0.0", "T1"},
                       {"Root.0.0.0.0", "Root.0.0.0", "Deep"}, {"Root.1", "Root", "F2"},
                       {"Root.1.0", "Root.1", "O'Neil's"}, {"Root.1.0.0", "Root.1.0", "T1"}};
  }
  // Some tests call this by hand at the end of a loop pass and the framework calls it again after
  // the test, so each step here must bear being repeated.
  void TearDown() override {
    common::FrmMonthSheet::ResetModule();
    common::ResetContext();
    ResetClock();
    ui::SetEdition(std::nullopt);
    common::SetFlavour(common::Flavour::Monthsheet);
  }

  // ShowA as the host calls it; `date` "" means omitted.
  void Show(const std::string& table, std::optional<Date> date = std::nullopt,
            int16_t language = 0, const std::string& title = "考勤月报表") {
    common::ShowAArgs args;
    args.VarUser = "admin";
    args.VarTitle = title;
    args.varTable = table;
    args.VarCaption = "ignored";
    // An omitted date travels as the zero date, which the module takes as "use the current month".
    args.varSysDate = date.value_or(Date());
    args.vLanType = Int16(language);
    common::ShowA(args);
  }

  // Looks the dialog up afresh on each call, so the helpers follow a close and reopen. With no
  // dialog open it throws, which fails the test instead of dereferencing null.
  common::FrmMonthSheet& Dialog() {
    common::FrmMonthSheet* d = common::FrmMonthSheet::Open();
    if (!d) throw std::runtime_error("no dialog open");
    return *d;
  }
  template <class T>
  T& Get(const std::string& name) {
    return Dialog().form().Get<T>(name);
  }
  std::string Text(const std::string& box) { return Get<ui::TextBox>(box).Text(); }
  std::string Begin() { return Get<ui::DatePicker>("dtpBeginDate").Value().Format("yyyy-mm-dd"); }
  std::string End() { return Get<ui::DatePicker>("dtpEndDate").Value().Format("yyyy-mm-dd"); }
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    ui::ListBox& list = Get<ui::ListBox>("lstEmpInfo");
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
  }
  std::string Status() { return Dialog().Status(); }
  void Close() { Get<ui::CommandButton>("cmdClose").Press(); }
  // Fills both boxes but presses Enter in the number box alone, so one call starts one search.
  void Search(const std::string& number, const std::string& name) {
    Get<ui::TextBox>("TxtEmpID").Enter(number);
    Get<ui::TextBox>("TxtEmployee").Enter(name);
    Get<ui::TextBox>("TxtEmpID").PressKey(ui::TextBox::kEnter);
  }
  // Gives an empty text when no call was recorded, as back() on an empty vector is undefined.
  std::string LastQuery() {
    return host->employee_calls.empty() ? std::string() : host->employee_calls.back().sql;
  }
  // Replaces the whole section, so a stored Title has to be added after this call.
  void SetRange(const std::string& section, const std::string& bf, const std::string& ef,
                const std::string& bv, const std::string& ev) {
    host->ini[section] = {
        {"BeginDateFlag", bf}, {"EndDateFlag", ef}, {"BeginDateValue", bv}, {"EndDateValue", ev}};
  }
  // Looking up a missing section creates it empty. A test that a section was never written must
  // use ini.count instead.
  std::map<std::string, std::string> Written(const std::string& section) {
    return host->ini[section];
  }

  // Members are destroyed in reverse order, so the host goes before the folder its database was
  // created in.
  TempFolder folder;
  std::string db_path;
  std::unique_ptr<FakeHost> host;
  ScopedHeadless boxes;
};

// Monthsheet keeps its settings under this name in the Simplified edition, even when ShowA was
// given another title.
inline const std::string kMonthSection = "考勤月报表";

}  // namespace kq::testing

#include "export/export_command.h"

#include <cmath>
#include <optional>
#include <vector>

#include "export/field_dictionary.h"
#include "export/report_engine.h"
#include "export/template_discovery.h"
#include "module/flavour.h"
#include "module/host_components.h"
#include "module/report_context.h"
#include "module/res_string.h"
#include "platform/ado/sql_literal.h"
#include "platform/basic/number.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/basic/variant.h"
#include "platform/ui/boxes.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/form.h"
#include "platform/ui/list_box.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/text_box.h"

namespace kq::common {
namespace {

ExportRequest g_request;

constexpr const char* kFiveBlanks = "     ";

// The day of a date as the runtime's DateDiff counts it: the time of day plays no part, and
// before the zero date the fraction runs forwards from the day.
int64_t DayNumber(Date d) { return static_cast<int64_t>(std::trunc(d.serial())); }

// Employee numbers of the entries to take: the selected ones, or all when none is selected.
std::vector<std::string> EmployeeNumbers(const ui::ListBox& list) {
  std::vector<std::string> out;
  const bool all = list.SelCount() == 0;
  for (int i = 0; i < list.ListCount(); ++i)
    if (all || list.Selected(i)) out.push_back(EmployeeNumberOf(list.List(i)));
  return out;
}

// Stops with the empty-list box when everything is to be taken and there is nothing.
bool ListIsEmptyStop(const ui::ListBox& list) {
  if (list.SelCount() > 0 || list.ListCount() > 0) return false;
  if (IsTallysheet())
    ui::MsgBox(ResString(1022), ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::None, BoxTitle());
  else
    ui::MsgBox(ResString(1034));
  return true;
}

// Step 4: the period values the deliverable's engine reads.
void FillPeriod(const ui::Form& form, const std::string& yearText, const std::string& monthText,
                ExportRequest& request) {
  request.YearText = Trim(yearText);
  if (IsTallysheet()) {
    request.MonthText = SummaryMonthText(monthText);
    request.TitleText = form.Get<ui::TextBox>("TextTitle").Text();
    return;
  }
  request.BeginDate = form.Get<ui::DatePicker>("dtpBeginDate").Value();
  request.EndDate = form.Get<ui::DatePicker>("dtpEndDate").Value();
  request.DayCount = DayCountOf(request.BeginDate, request.EndDate);
  request.MonthText = Trim(monthText);
}

// Steps 5 and 6: who is exported. Returns the employee count, or nullopt for a stop.
std::optional<int32_t> FillEmployees(ExportDialog& dialog, const ui::ListBox& list,
                                     ExportRequest& request) {
  const ui::Form& form = dialog.form();
  if (IsTallysheet() && !TableHasField("EmpID", request.ReportTableName)) {
    // Condition mode: the engine selects by the tree condition; the list only gives the count.
    request.Condition = dialog.GroupCondition();
    if (TableHasField("WageType", request.ReportTableName)) {
      const std::string wageType = Trim(form.Get<ui::ComboBox>("CmbWageType").Text());
      request.Condition += " and WageType=" + ado::QuoteLiteral(wageType) + " ";
    }
    return list.ListCount();
  }
  if (IsTallysheet()) dialog.GroupCondition().clear();
  if (ListIsEmptyStop(list)) return std::nullopt;
  request.EmployeeIds = EmployeeNumbers(list);
  return static_cast<int32_t>(request.EmployeeIds.size());
}

struct Prefixes {
  std::string report;
  std::string legacy;
};

Prefixes PrefixesOfDeliverable() {
  if (!IsTallysheet()) return {ResString(1015), "Att_"};
  const std::string& title = Context().Title;
  return {title, title == ResString(1039) ? "ReportPay_" : "ReportAtt_"};
}

}  // namespace

void RunExportCommand(ExportDialog& dialog) {
  ui::Form& form = dialog.form();
  dialog.SetStatus("");

  const std::string yearText = form.Get<ui::TextBox>("TxtYear").Text();
  const std::string monthText = form.Get<ui::TextBox>("TxtMonth").Text();
  if (!IsNumericText(yearText) || !IsNumericText(monthText)) {
    dialog.SetStatus(ResString(1023));
    return;
  }

  ui::ListBox& list = form.Get<ui::ListBox>("lstEmpInfo");
  if (dialog.GroupCondition().empty() && list.SelCount() == 0) {
    dialog.SetStatus(ResString(1022));
    form.SetActiveControl(&list);
    return;
  }

  g_request = ExportRequest();
  ExportRequest& request = g_request;
  request.ProgressBar = &form.Get<ui::ProgressBar>("ProgressBar");
  request.ReportTableName = Context().ReportTable;
  FillPeriod(form, yearText, monthText, request);

  const std::optional<int32_t> count = FillEmployees(dialog, list, request);
  if (!count) return;

  const Prefixes prefixes = PrefixesOfDeliverable();
  std::optional<TemplateAndOutput> paths =
      ResolveTemplateAndOutput(prefixes.report, prefixes.legacy, *count,
                               [&dialog](const std::string& text) { dialog.SetStatus(text); });
  if (!paths) return;
  request.TemplatePath = paths->TemplatePath;
  request.OutputPath = paths->OutputPath;

  dialog.SetStatus(ReplaceResInContext(ResString(1018), {std::to_string(*count)}));

  const Int16 result = RunReportEngine(request);
  paths.reset();  // the export lock goes once the engine has saved or given up

  if (result >= 0) {
    // The user learns here, not only from kqcheck, what the template's reports lack.
    std::string leftOut;
    for (const std::string& what : request.LeftOut) leftOut += (leftOut.empty() ? "" : "; ") + what;
    dialog.SetStatus(ResString(1013) + std::to_string(result.value()) +
                     (leftOut.empty() ? "" : ResString(1045) + leftOut));
  } else {
    dialog.SetStatus(request.LastErrorText.empty() ? ResString(1014) : request.LastErrorText);
  }
}

ExportRequest& ExportRequestOfModule() { return g_request; }

std::string EmployeeNumberOf(const std::string& entry) {
  const int32_t at = InStr(entry, kFiveBlanks);
  if (at == 0) return std::string();
  return Trim(Left(entry, at));
}

Int16 DayCountOf(Date begin, Date end) {
  return Int16::From(DayNumber(end) - DayNumber(begin) + 1);
}

std::string SummaryMonthText(const std::string& monthText) {
  const std::string trimmed = Trim(monthText);
  return Variant(trimmed).ToInt32() < 10 ? "0" + trimmed : trimmed;
}

}  // namespace kq::common

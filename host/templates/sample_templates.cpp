#include "host/templates/sample_templates.h"

#include <functional>

#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "platform/xls/codec.h"

namespace kq::host {
namespace {

using workbook::CellValue;
using workbook::Worksheet;

// Words of the template format (Simplified edition).
constexpr const char* kEndMark = "结束";
constexpr const char* kBaseMark = "行基准点";

void Text(Worksheet& s, int row, int column, const std::string& text) {
  s.SetValue(row, column, CellValue(text));
}

void Width(Worksheet& s, int column, double characters) {
  auto& c = s.MutableColumn(column);
  c.width256 = static_cast<uint16_t>(characters * 256);
  c.customWidth = true;
}

// One employee's block: header, column titles, the three model rows, totals, the end mark
// and the five options below it.
void MonthlyLayout(Worksheet& s, workbook::StyleTable& styles) {
  const std::vector<std::pair<std::string, std::string>> days = {
      {"上班1", "上班1"},       {"下班1", "下班1"},       {"上班2", "上班2"},
      {"下班2", "下班2"},       {"加班上班", "加班上班"}, {"加班下班", "加班下班"},
      {"出勤工时", "出勤工时"}, {"迟到分钟", "迟到分钟"}, {"早退分钟", "早退分钟"},
      {"加班工时", "加班工时"}, {"旷工工时", "旷工工时"}, {"请假工时", "请假工时"}};
  const int lastColumn = 1 + static_cast<int>(days.size());
  Text(s, 1, 1, "考勤月报表");
  Text(s, 1, lastColumn + 1, kEndMark);
  Text(s, 2, 1, "工号：");
  Text(s, 2, 2, "[工号]");
  // Formatted as text, so that an employee number keeps its leading zeros.
  workbook::CellStyle text;
  text.numberFormat = "@";
  s.SetStyle(2, 2, styles.Intern(text));
  Text(s, 2, 4, "姓名：");
  Text(s, 2, 5, "[姓名]");
  Text(s, 2, 7, "部门：");
  Text(s, 2, 8, "[部门]");
  Text(s, 2, 10, "月份：");
  Text(s, 2, 11, "[月份]");
  Text(s, 3, 1, "日期");
  for (size_t i = 0; i < days.size(); ++i) {
    Text(s, 3, static_cast<int>(i) + 2, days[i].first);
    Text(s, 4, static_cast<int>(i) + 2, "[" + days[i].second + "]");
  }
  Text(s, 4, 1, kBaseMark);
  Text(s, 5, 1, "周六");
  Text(s, 6, 1, "周日");
  // Totals row: its column-1 number says after which column the sums begin; columns B to G
  // are the punches, summed from H on.
  s.SetValue(7, 1, CellValue(7.0));
  Text(s, 7, 2, "合计");
  Text(s, 8, 1, kEndMark);
  const std::pair<const char*, const char*> options[] = {
      {"周六标签", "  星期六"}, {"周日标签", "  星期日"}, {"显示调休", "是"},
      {"显示假日名称", "是"},   {"预览后关闭", "否"}};
  for (int i = 0; i < 5; ++i) {
    Text(s, 10 + i, 1, options[i].first);
    Text(s, 10 + i, 2, options[i].second);
  }
  Width(s, 1, 10);
  for (int c = 2; c <= lastColumn; ++c) Width(s, c, 9);
  // The report sheet is a copy of this sheet: thirteen columns fit across a landscape page,
  // and at 80 % a block of a long month fits on it, so each employee prints on one page.
  s.pageSetup.landscape = true;
  s.pageSetup.scale = 80;
  s.pageSetup.topMargin = s.pageSetup.bottomMargin = 0.5;
}

// Title, column titles, the model row with the running number in column A, the sums. The
// employee number is formatted as text in the model row, so that 0012 keeps its zeros.
void SummaryLayout(Worksheet& s, workbook::StyleTable& styles,
                   const std::vector<std::string>& captions, int firstSummed) {
  const int lastColumn = 1 + static_cast<int>(captions.size());
  Text(s, 1, 1, "[标题]");
  Text(s, 1, lastColumn + 1, kEndMark);
  Text(s, 2, 1, "序号");
  Text(s, 3, 1, kBaseMark);
  Text(s, 4, 1, "合计");
  for (size_t i = 0; i < captions.size(); ++i) {
    const int column = static_cast<int>(i) + 2;
    Text(s, 2, column, captions[i]);
    Text(s, 3, column, "[" + captions[i] + "]");
    if (column >= firstSummed) {
      std::string letters(1, static_cast<char>('A' + column - 1));
      Text(s, 4, column, "{" + letters + "}");
    }
  }
  workbook::CellStyle asText;
  asText.numberFormat = "@";
  s.SetStyle(3, 2, styles.Intern(asText));
  Text(s, 5, 1, kEndMark);
  Width(s, 1, 6);
  for (int c = 2; c <= lastColumn; ++c) Width(s, c, 11);
}

void Write(const std::filesystem::path& path, const std::string& sheetName,
           const std::function<void(Worksheet&, workbook::StyleTable&)>& layout) {
  workbook::Workbook book;
  layout(book.AddSheet(sheetName), book.styles);
  book.activeSheet = 0;
  xls::SaveWorkbook(book, path.string());
}

}  // namespace

const std::vector<SampleTemplate>& SampleTemplates() {
  static const std::vector<SampleTemplate> templates = {
      {"考勤月报表.xls", "考勤月报表", "AttenResult"},
      {"考勤汇总表.xls", "考勤汇总表", "AttenSum"},
      {"工资明细报表.xls", "工资明细报表", "WageDetail"},
  };
  return templates;
}

void WriteSampleTemplates(const std::filesystem::path& modelFolder, std::ostream& log) {
  for (const auto& t : SampleTemplates()) {
    const auto path = modelFolder / t.fileName;
    if (std::filesystem::exists(path)) {
      log << "kept " << path.string() << "\n";
      continue;
    }
    if (t.table == "AttenResult") {
      Write(path, t.title, MonthlyLayout);
    } else if (t.table == "AttenSum") {
      Write(path, t.title, [](Worksheet& s, workbook::StyleTable& styles) {
        SummaryLayout(s, styles,
                      {"工号", "姓名", "部门", "班组", "应出勤天数", "实出勤天数", "出勤工时",
                       "迟到次数", "早退次数", "旷工天数", "请假工时", "平时加班工时"},
                      6);
      });
    } else {
      Write(path, t.title, [](Worksheet& s, workbook::StyleTable& styles) {
        SummaryLayout(s, styles,
                      {"工号", "姓名", "部门", "薪资类别", "基本工资", "加班费", "津贴", "奖金",
                       "扣款", "社保", "个人所得税", "实发工资"},
                      6);
      });
    }
    log << "created " << path.string() << "\n";
  }
}

}  // namespace kq::host

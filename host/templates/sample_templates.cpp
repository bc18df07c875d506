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

void Height(Worksheet& s, int row, double points) {
  auto& r = s.MutableRow(row);
  r.heightTwips = static_cast<uint16_t>(points * 20);
  r.customHeight = true;
}

// Palette colours of the standard BIFF8 palette.
constexpr uint16_t kSilver = 22;       // C0C0C0, column titles
constexpr uint16_t kPaleBlue = 44;     // 99CCFF, Saturdays
constexpr uint16_t kRose = 45;         // FF99CC, Sundays
constexpr uint16_t kLightYellow = 43;  // FFFF99, totals

// The styles a careful designer gives the cells: one song-style font, thin borders around
// every cell of the table, numbers in the format of their quantity.
class Styles {
 public:
  explicit Styles(workbook::StyleTable& table) : table_(table) {}

  workbook::StyleId Title() {
    workbook::CellStyle s = Base();
    s.font.heightTwips = 320;
    s.font.weight = 700;
    s.alignment.horizontal = workbook::HorizontalAlign::Centre;
    s.alignment.vertical = workbook::VerticalAlign::Centre;
    return table_.Intern(s);
  }
  workbook::StyleId Label() {
    workbook::CellStyle s = Base();
    s.font.weight = 700;
    s.alignment.horizontal = workbook::HorizontalAlign::Right;
    return table_.Intern(s);
  }
  workbook::StyleId Value(const std::string& format) {
    workbook::CellStyle s = Base();
    s.numberFormat = format;
    s.alignment.horizontal = workbook::HorizontalAlign::Left;
    s.borders.bottom.line = workbook::BorderLine::Thin;
    return table_.Intern(s);
  }
  workbook::StyleId Heading() {
    workbook::CellStyle s = Boxed("General", 0);
    s.font.weight = 700;
    s.alignment.horizontal = workbook::HorizontalAlign::Centre;
    s.alignment.vertical = workbook::VerticalAlign::Centre;
    s.alignment.wrap = true;
    s.fill = {1, kSilver, workbook::kSystemBackground};
    return table_.Intern(s);
  }
  // A cell of the table: thin borders, the number format, an optional solid fill.
  workbook::StyleId Cell(const std::string& format, uint16_t fill = 0, bool bold = false) {
    workbook::CellStyle s = Boxed(format, fill);
    if (bold) s.font.weight = 700;
    return table_.Intern(s);
  }
  // A cell of a summary's model row: like `Cell`, shrinking a text too wide for it, which
  // only the template's long placeholders are; the values fit. Numbers stand right; the
  // block's last column takes the general alignment instead (numbers right, texts left), so
  // that its placeholder runs on over the empty cells beyond the block.
  workbook::StyleId Model(const std::string& format, bool number, bool lastColumn) {
    workbook::CellStyle s = Boxed(format, 0);
    if (lastColumn) {
      s.alignment.horizontal = workbook::HorizontalAlign::General;
    } else {
      s.alignment.shrinkToFit = true;
      if (number) {
        s.alignment.horizontal = workbook::HorizontalAlign::Right;
        s.alignment.indent = 1;
      }
    }
    return table_.Intern(s);
  }
  // A cell of a totals row: bold on light yellow, a sum standing right under its column's
  // numbers.
  workbook::StyleId Total(const std::string& format, bool number) {
    workbook::CellStyle s = Boxed(format, kLightYellow);
    s.font.weight = 700;
    if (number) {
      s.alignment.horizontal = workbook::HorizontalAlign::Right;
      s.alignment.indent = 1;
    }
    return table_.Intern(s);
  }
  // A day cell. Column B is left-aligned: a day without punches gets its note there, which
  // must run on to the right over the empty punch cells rather than be cut at the date
  // column. The other day cells shrink as `Model` does.
  workbook::StyleId Day(const std::string& format, uint16_t fill, bool noteColumn) {
    workbook::CellStyle s = Boxed(format, fill);
    if (noteColumn)
      s.alignment.horizontal = workbook::HorizontalAlign::Left;
    else
      s.alignment.shrinkToFit = true;
    return table_.Intern(s);
  }

 private:
  static workbook::CellStyle Base() {
    workbook::CellStyle s;
    s.font.name = "宋体";
    s.font.heightTwips = 200;
    s.font.charset = 134;  // GB2312
    return s;
  }
  static workbook::CellStyle Boxed(const std::string& format, uint16_t fill) {
    workbook::CellStyle s = Base();
    s.numberFormat = format;
    s.alignment.horizontal = workbook::HorizontalAlign::Centre;
    s.alignment.vertical = workbook::VerticalAlign::Centre;
    for (workbook::BorderEdge* e :
         {&s.borders.left, &s.borders.right, &s.borders.top, &s.borders.bottom})
      e->line = workbook::BorderLine::Thin;
    if (fill != 0) s.fill = {1, fill, workbook::kSystemBackground};
    return s;
  }
  workbook::StyleTable& table_;
};

void Merge(Worksheet& s, int row, int firstColumn, int lastColumn) {
  s.mergedAreas.push_back({row, firstColumn, row, lastColumn});
}

// A4 at a fixed scale; `fitWidth` instead shrinks the columns onto one page across, as many
// pages down as the rows need.
void A4(Worksheet& s, bool landscape, uint16_t scale, bool fitWidth = false) {
  s.pageSetup.paperSize = 9;
  s.pageSetup.landscape = landscape;
  s.pageSetup.scale = scale;
  if (fitWidth) {
    s.pageSetup.fitToPage = true;
    s.pageSetup.fitWidth = 1;
    s.pageSetup.fitHeight = 0;
  }
  s.pageSetup.leftMargin = s.pageSetup.rightMargin = 0.4;
  s.pageSetup.topMargin = s.pageSetup.bottomMargin = 0.5;
  s.pageSetup.headerMargin = s.pageSetup.footerMargin = 0.3;
  s.pageSetup.centreHorizontally = true;
  s.pageSetup.footer = "&C第 &P 页，共 &N 页";
}

// The export tests columns B to G of a day row for punches, so the first six day columns are
// the punch times.
constexpr size_t kPunchColumns = 6;

// A day column of the monthly report: its title, the expression of its model cell and the
// number format of its values.
struct DayColumn {
  std::string title;
  std::string expression;
  std::string format;
};

// One employee's block: a title, the header fields with a header sum, column titles, the
// model rows of ordinary days, Saturdays and Sundays, the totals row, the end marks and the
// five options below them.
void MonthlyLayout(Worksheet& s, workbook::StyleTable& table) {
  Styles styles(table);
  const std::vector<DayColumn> days = {
      {"上班1", "[上班1]", "@"},          {"下班1", "[下班1]", "@"},
      {"上班2", "[上班2]", "@"},          {"下班2", "[下班2]", "@"},
      {"加班上班", "[加班上班]", "@"},    {"加班下班", "[加班下班]", "@"},
      {"出勤工时", "[出勤工时]", "0.00"}, {"迟到分钟", "[迟到分钟]", "0"},
      {"早退分钟", "[早退分钟]", "0"},    {"加班工时", "[加班工时]", "0.00"},
      {"旷工工时", "[旷工工时]", "0.00"}, {"请假工时", "[请假工时]", "0.00"},
      {"加班分钟", "[加班工时]*60", "0"}};
  const int lastColumn = 1 + static_cast<int>(days.size());  // N
  Text(s, 1, 1, "考勤月报表");
  s.SetStyle(1, 1, styles.Title());
  Merge(s, 1, 1, lastColumn);
  Height(s, 1, 24);
  Text(s, 1, lastColumn + 1, kEndMark);

  // Header fields: number, name, department, the month, and the month's hours, each after
  // its label; a label or value wider than one column spans two.
  struct HeaderCell {
    int column;
    int span;
    std::string text;
    bool label;
  };
  const HeaderCell header[] = {
      {1, 1, "工号：", true},  {2, 2, "[工号]", false},  {4, 1, "姓名：", true},
      {5, 2, "[姓名]", false}, {7, 1, "部门：", true},   {8, 2, "[部门]", false},
      {10, 1, "月份：", true}, {11, 1, "[月份]", false}, {12, 2, "工时合计：", true}};
  for (const HeaderCell& h : header) {
    Text(s, 2, h.column, h.text);
    // The employee number as text, so that 0012 keeps its zeros.
    for (int c = h.column; c < h.column + h.span; ++c)
      s.SetStyle(2, c, h.label ? styles.Label() : styles.Value("@"));
    if (h.span > 1) Merge(s, 2, h.column, h.column + h.span - 1);
  }
  Text(s, 2, 14, "[{H}]");  // the sum of 出勤工时 over the block's days
  s.SetStyle(2, 14, styles.Value("0.00"));
  Height(s, 2, 18);

  Text(s, 3, 1, "日期");
  s.SetStyle(3, 1, styles.Heading());
  for (size_t i = 0; i < days.size(); ++i) {
    const int column = static_cast<int>(i) + 2;
    Text(s, 3, column, days[i].title);
    s.SetStyle(3, column, styles.Heading());
    Text(s, 4, column, days[i].expression);
  }
  Height(s, 3, 27);

  // Model rows: ordinary days, Saturdays in pale blue, Sundays in rose. The export labels
  // each day row with its date as text (01月05日).
  const std::pair<int, uint16_t> models[] = {{4, 0}, {5, kPaleBlue}, {6, kRose}};
  for (const auto& [row, fill] : models) {
    s.SetStyle(row, 1, styles.Cell("@", fill));
    for (size_t i = 0; i < days.size(); ++i)
      s.SetStyle(row, static_cast<int>(i) + 2, styles.Day(days[i].format, fill, /*noteColumn=*/i == 0));
  }
  Text(s, 4, 1, kBaseMark);
  Text(s, 5, 1, "周六");
  Text(s, 6, 1, "周日");

  // Totals: the number in A7 says after which column the sums begin; B to G are the
  // punches, so H to N are summed.
  s.SetValue(7, 1, CellValue(7.0));
  s.SetStyle(7, 1, styles.Cell("General", kLightYellow, true));
  Text(s, 7, 2, "合计");
  for (size_t i = 0; i < days.size(); ++i)
    s.SetStyle(7, static_cast<int>(i) + 2,
               styles.Cell(i < kPunchColumns ? "General" : days[i].format, kLightYellow, true));
  Merge(s, 7, 2, 7);
  Text(s, 8, 1, kEndMark);

  const std::pair<const char*, const char*> options[] = {{"周六标签", "星期六"},
                                                         {"周日标签", "星期日"},
                                                         {"显示调休", "是"},
                                                         {"显示假日名称", "是"},
                                                         {"预览后关闭", "否"}};
  for (int i = 0; i < 5; ++i) {
    Text(s, 10 + i, 1, options[i].first);
    Text(s, 10 + i, 2, options[i].second);
  }
  // The report sheet takes each width as the template has it.
  Width(s, 1, 10);
  for (int c = 2; c <= lastColumn; ++c) Width(s, c, 8);
  // Fourteen columns fit across a landscape page; a month of days fits down it at 85 %.
  A4(s, /*landscape=*/true, 90);
}

// A column of a summary report: its title, the expression of its model cell, its number
// format, whether the totals row sums it, and its width in characters, room for the
// column's total in bold.
struct SummaryColumn {
  std::string title;
  std::string expression;
  std::string format;
  bool summed;
  double width;
};

// A merged title row with the title placeholder, column titles repeated on every page, the
// model row with the running number in column A, and the totals row with its sums.
void SummaryLayout(Worksheet& s, workbook::StyleTable& table,
                   const std::vector<SummaryColumn>& columns) {
  Styles styles(table);
  const int lastColumn = 1 + static_cast<int>(columns.size());
  Text(s, 1, 1, "[标题]");
  s.SetStyle(1, 1, styles.Title());
  Merge(s, 1, 1, lastColumn);
  Height(s, 1, 26);
  Text(s, 1, lastColumn + 1, kEndMark);
  Text(s, 2, 1, "序号");
  Height(s, 2, 30);
  Text(s, 3, 1, kBaseMark);
  s.SetStyle(2, 1, styles.Heading());
  s.SetStyle(3, 1, styles.Model("0", /*number=*/false, /*lastColumn=*/false));
  Text(s, 4, 1, "合计");
  s.SetStyle(4, 1, styles.Cell("General", kLightYellow, true));
  for (size_t i = 0; i < columns.size(); ++i) {
    const int column = static_cast<int>(i) + 2;
    const SummaryColumn& c = columns[i];
    Text(s, 2, column, c.title);
    s.SetStyle(2, column, styles.Heading());
    Text(s, 3, column, c.expression);
    s.SetStyle(3, column, styles.Model(c.format, c.summed, column == lastColumn));
    s.SetStyle(4, column, styles.Total(c.summed ? c.format : "General", c.summed));
    if (c.summed)
      Text(s, 4, column, "{" + std::string(1, static_cast<char>('A' + column - 1)) + "}");
  }
  Text(s, 5, 1, kEndMark);
  Width(s, 1, 5);
  for (size_t i = 0; i < columns.size(); ++i) Width(s, static_cast<int>(i) + 2, columns[i].width);
  // The template sheet, whose end mark stands one column further, fits across as well.
  A4(s, /*landscape=*/true, 100, /*fitWidth=*/true);
}

SummaryColumn Plain(const std::string& caption, double width = 9) {
  return {caption, "[" + caption + "]", "@", false, width};
}
SummaryColumn Summed(const std::string& caption, const std::string& format, double width = 10) {
  return {caption, "[" + caption + "]", format, true, width};
}

// Names run to a dozen characters ("Anna O'Neil"); money totals to 1,234,567.89.
const std::vector<SummaryColumn>& AttendanceColumns() {
  static const std::vector<SummaryColumn> columns = {
      Plain("工号", 8),
      Plain("姓名", 13),
      Plain("部门"),
      Plain("班组"),
      Summed("应出勤天数", "0.0"),
      Summed("实出勤天数", "0.0"),
      Summed("出勤工时", "0.00", 11),
      Summed("迟到次数", "0"),
      Summed("早退次数", "0"),
      Summed("旷工天数", "0.0"),
      Summed("请假工时", "0.00"),
      Summed("平时加班工时", "0.00", 13),  // its six-character title on one line
      {"加班合计", "[平时加班工时]+[周末加班工时]+[假日加班工时]", "0.00", true, 10}};
  return columns;
}

const std::vector<SummaryColumn>& WageColumns() {
  static const std::vector<SummaryColumn> columns = {
      Plain("工号", 8),
      Plain("姓名", 13),
      Plain("部门"),
      Plain("薪资类别"),
      Summed("基本工资", "#,##0.00", 13),
      Summed("加班费", "#,##0.00", 12),
      Summed("津贴", "#,##0.00", 12),
      Summed("奖金", "#,##0.00", 12),
      Summed("扣款", "#,##0.00", 12),
      Summed("社保", "#,##0.00", 12),
      Summed("个人所得税", "#,##0.00", 12),
      Summed("实发工资", "#,##0.00", 13),
      {"应发合计", "[基本工资]+[加班费]+[津贴]+[奖金]", "#,##0.00", true, 13}};
  return columns;
}

void Write(const std::filesystem::path& path, const std::string& sheetName,
           const std::function<void(Worksheet&, workbook::StyleTable&)>& layout,
           bool titleRows = false) {
  workbook::Workbook book;
  layout(book.AddSheet(sheetName), book.styles);
  book.activeSheet = 0;
  // The title and the column titles on every printed page.
  if (titleRows) book.names.push_back({"Print_Titles", 0, sheetName + "!$1:$2", false, true});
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
    } else {
      const auto& columns = t.table == "AttenSum" ? AttendanceColumns() : WageColumns();
      Write(
          path, t.title,
          [&](Worksheet& s, workbook::StyleTable& styles) { SummaryLayout(s, styles, columns); },
          /*titleRows=*/true);
    }
    log << "created " << path.string() << "\n";
  }
}

}  // namespace kq::host

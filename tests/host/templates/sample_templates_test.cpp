// The sample templates as another program reads them: Python's xlrd.
#include "host/templates/sample_templates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "host/db/demo_generator.h"
#include "tests/host/db/host_db_fixture.h"
#include "tests/platform/xls/interop_tools.h"

namespace kq::host {
namespace {

using Cells = std::map<std::pair<int, int>, std::string>;  // (row, column) from 1

// Every non-empty cell of the active sheet, read by xlrd.
Cells ReadWithXlrd(const std::string& path, std::string& sheetName) {
  // The sheet name is printed first, then one line per cell with row, column and value, the
  // indexes moved from xlrd's 0 to 1. xlrd returns numbers as floats, so whole ones are cut to
  // integers: a cell holding 7 arrives as "7", not "7.0".
  const std::string script =
      "import sys, xlrd\n"
      "b = xlrd.open_workbook(sys.argv[1])\n"
      "s = b.sheet_by_index(0)\n"
      "print(s.name)\n"
      "for r in range(s.nrows):\n"
      "  for c in range(s.ncols):\n"
      "    v = s.cell_value(r, c)\n"
      "    if v != '':\n"
      "      print(r + 1, c + 1, (str(int(v)) if isinstance(v, float) and v == int(v) else str(v)))\n";
  const std::string file = path + ".py";
  std::ofstream(file) << script;
  // Python's error output goes into the same pipe. If the script fails, the first error line lands
  // in sheetName and is shown by the exit status check below.
  FILE* pipe = ::popen(("/usr/bin/python3 '" + file + "' '" + path + "' 2>&1").c_str(), "r");
  Cells cells;
  if (!pipe) return cells;
  char line[1024];
  bool first = true;
  while (fgets(line, sizeof line, pipe)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (first) {
      sheetName = text;
      first = false;
      continue;
    }
    std::istringstream in(text);
    int row = 0, column = 0;
    in >> row >> column;
    std::string value;
    std::getline(in, value);
    // getline leaves the blank after the column number at the front, and substr(1) drops it: "2 3
    // abc" gives row 2, column 3 and "abc".
    cells[{row, column}] = value.empty() ? value : value.substr(1);
  }
  EXPECT_EQ(::pclose(pipe), 0) << sheetName;
  return cells;
}

class SampleTemplatesTest : public testing::TempFolderTest {};

TEST_F(SampleTemplatesTest, MarksStandWhereTheFormatWantsThemAndCaptionsResolve) {
  // The demo database supplies the TableInfo rows in which the captions are looked up below.
  GenerateDemoDatabase(PathOf("host.db"), DemoOptions{});
  auto db = testing::OpenDatabase(PathOf("host.db"));
  std::ostringstream log;
  WriteSampleTemplates(dir_, log);

  for (const auto& t : SampleTemplates()) {
    std::string sheet;
    Cells cells = ReadWithXlrd((dir_ / t.fileName).string(), sheet);
    ASSERT_FALSE(cells.empty()) << t.fileName;
    // operator[] adds an empty entry for each absent cell asked about, so the map grows during the
    // mark searches. The placeholder loop passes over these entries as too short.
    auto at = [&cells](int row, int column) { return cells[{row, column}]; };
    EXPECT_EQ(sheet, t.title);
    // The column end mark is the first mark in row 1, the row end mark the first in column 1.
    int lastColumn = 0, lastRow = 0, baseRow = 0;
    // The search ends at the first mark because a found column makes lastColumn non-zero. A mark
    // in column 15 gives 14, the last column of the block itself.
    for (int c = 1; c <= 255 && !lastColumn; ++c)
      if (at(1, c) == "结束") lastColumn = c - 1;
    for (int r = 1; r <= 255 && !lastRow; ++r) {
      if (at(r, 1) == "行基准点") baseRow = r;
      if (at(r, 1) == "结束") lastRow = r - 1;
    }
    EXPECT_GT(lastColumn, 1) << t.fileName;
    EXPECT_GT(baseRow, 1) << t.fileName;
    EXPECT_LT(baseRow, lastRow) << t.fileName;

    // Every bracketed caption, in a placeholder or inside an expression, names a column of
    // the report table, or is a word of the format, or a header sum cell's column.
    int placeholders = 0;
    const std::regex bracketed(R"(\[([^\]]+)\])");
    // Inside this loop "at" is the cell's (row, column) key and hides the lambda of the same name.
    for (const auto& [at, text] : cells) {
      // The cell must both start and end with a bracket. [基本工资]+[加班费]+[津贴]+[奖金] counts as one
      // placeholder with four captions to check, while [加班工时]*60 is passed over.
      if (text.size() < 3 || text.front() != '[' || text.back() != ']') continue;
      ++placeholders;
      EXPECT_LE(at.second, lastColumn) << t.fileName << " " << text;
      for (std::sregex_iterator m(text.begin(), text.end(), bracketed), end; m != end; ++m) {
        const std::string caption = (*m)[1].str();
        if (caption == "标题" || caption == "月份") continue;
        // [{H}] yields the caption {H}, a sum over column H. It names no table column, so its
        // place above the base row is checked instead of TableInfo.
        if (caption.front() == '{' && caption.back() == '}') {
          EXPECT_LT(at.first, baseRow) << t.fileName << " " << text;
          continue;
        }
        // Exactly one row has to match: none means a caption that cannot be resolved, and two
        // would leave it open which field is meant.
        EXPECT_EQ(testing::Query(*db, "SELECT FieldName FROM TableInfo WHERE TableName = ? AND Info = ?",
                                 {t.table, caption}).size(),
                  1u)
            << t.fileName << " [" << caption << "]";
      }
    }
    EXPECT_GE(placeholders, 10) << t.fileName;

    if (t.table == "AttenResult") {
      EXPECT_EQ(at(2, 2), "[工号]");  // the header field that carries EmpID
      EXPECT_EQ(at(baseRow + 3, 1), "7");  // sums begin after the punch columns
      // e is the row of the end mark, 8 in the monthly template. A blank row and the two weekend
      // labels follow it, so the first yes/no option stands in row 12, which is e + 4.
      const int e = lastRow + 1;
      EXPECT_EQ(at(e + 4, 2), "是");  // make-up days shown
      EXPECT_EQ(at(e + 5, 2), "是");  // holiday names shown
      EXPECT_EQ(at(e + 6, 2), "否");  // no preview
    } else {
      EXPECT_EQ(at(1, 1), "[标题]");
      // Without weekend model rows the totals come straight after the base row, and {F} stands in
      // column 6, which is column F itself.
      EXPECT_EQ(at(baseRow + 1, 6), "{F}");
    }
  }
}

// LibreOffice reads every cell of the three templates as they were written.
TEST_F(SampleTemplatesTest, LibreOfficeReadsTheTemplates) {
  std::ostringstream log;
  WriteSampleTemplates(dir_, log);
  // A profile inside the test folder keeps this run apart from the user's own LibreOffice settings
  // and from an instance that is already open.
  const std::string profile = "file://" + (dir_ / "lo-profile").string();
  const std::string command = "soffice --headless -env:UserInstallation=" + profile +
                              " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" +
                              (dir_ / "csv").string() + "' '" + (dir_ / "考勤月报表.xls").string() + "' '" +
                              (dir_ / "考勤汇总表.xls").string() + "' '" + (dir_ / "工资明细报表.xls").string() +
                              "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // A CSV that was not produced reads as an empty string, so it shows up as a failed comparison
  // below.
  auto csv = [&](const char* name) {
    std::ifstream in(dir_ / "csv" / name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // The end mark in column 15 makes the sheet 15 columns wide, so shorter rows are padded with
  // commas up to that width. The 7 in front of 合计 is the last punch column, and 出勤工时 in column 8
  // is the H that [{H}] adds up.
  EXPECT_EQ(csv("考勤月报表.csv"),
            "考勤月报表,,,,,,,,,,,,,,结束\n"
            "工号：,[工号],,姓名：,[姓名],,部门：,[部门],,月份：,[月份],工时合计：,,[{H}],\n"
            "日期,上班1,下班1,上班2,下班2,加班上班,加班下班,出勤工时,迟到分钟,早退分钟,加班工时,旷工工时,请假工时,"
            "加班分钟,\n"
            "行基准点,[上班1],[下班1],[上班2],[下班2],[加班上班],[加班下班],[出勤工时],[迟到分钟],[早退分钟],"
            "[加班工时],[旷工工时],[请假工时],[加班工时]*60,\n"
            "周六,,,,,,,,,,,,,,\n"
            "周日,,,,,,,,,,,,,,\n"
            "7,合计,,,,,,,,,,,,,\n"
            "结束,,,,,,,,,,,,,,\n"
            ",,,,,,,,,,,,,,\n"
            "周六标签,星期六,,,,,,,,,,,,,\n"
            "周日标签,星期日,,,,,,,,,,,,,\n"
            "显示调休,是,,,,,,,,,,,,,\n"
            "显示假日名称,是,,,,,,,,,,,,,\n"
            "预览后关闭,否,,,,,,,,,,,,,\n");
  EXPECT_EQ(csv("工资明细报表.csv"),
            "[标题],,,,,,,,,,,,,,结束\n"
            "序号,工号,姓名,部门,薪资类别,基本工资,加班费,津贴,奖金,扣款,社保,个人所得税,实发工资,应发合计,\n"
            "行基准点,[工号],[姓名],[部门],[薪资类别],[基本工资],[加班费],[津贴],[奖金],[扣款],[社保],"
            "[个人所得税],[实发工资],[基本工资]+[加班费]+[津贴]+[奖金],\n"
            "合计,,,,,{F},{G},{H},{I},{J},{K},{L},{M},{N},\n"
            "结束,,,,,,,,,,,,,,\n");
  // For this template the start of the base row is enough; its later columns are not compared
  // here.
  EXPECT_NE(csv("考勤汇总表.csv").find("行基准点,[工号],[姓名],[部门],[班组],[应出勤天数]"), std::string::npos);
}

// What a designer sets for print, as the two readers see it: xlrd the cell formats (borders
// round every table cell, the weekend model rows filled apart from the ordinary day's, the
// title merged across the block), LibreOffice the page (A4 landscape, the monthly report at a
// fixed scale so that its page breaks hold, the summaries one page wide with the title and
// column titles repeated on every page).
TEST_F(SampleTemplatesTest, TemplatesAreLaidOutForPrinting) {
  std::ostringstream log;
  WriteSampleTemplates(dir_, log);
  const std::string script = PathOf("formats.py");
  // xlrd loads cell formats, merged ranges and column widths only with formatting_info. The script
  // prints three lines: the merges of the first row, the fills and borders of the block's rows,
  // and whether each block column is at least 5 characters wide, since widths are stored in 1/256
  // of a character.
  std::ofstream(script) <<
      "import sys, xlrd\n"
      "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
      "s = b.sheet_by_index(0)\n"
      "end = [c for c in range(s.ncols) if s.cell_value(0, c) == '结束'][0]\n"
      "base = [r for r in range(s.nrows) if s.cell_value(r, 0) == '行基准点'][0]\n"
      "print('merged', ' '.join('%d:%d-%d' % (r0, c0, c1) for r0, r1, c0, c1 in s.merged_cells if r0 == 0))\n"
      "def row(r):\n"
      "  xfs = [b.xf_list[s.cell_xf_index(r, c)] for c in range(end)]\n"
      "  fills = sorted(set(x.background.pattern_colour_index if x.background.fill_pattern else 0 for x in xfs))\n"
      "  boxed = all(x.border.left_line_style and x.border.right_line_style and x.border.top_line_style\n"
      "              and x.border.bottom_line_style for x in xfs)\n"
      "  return '%s/%s' % (','.join(map(str, fills)), 'boxed' if boxed else 'open')\n"
      "print('rows', ' '.join(row(r) for r in range(base - 1, base + 4 if base + 3 < s.nrows and "
      "s.cell_value(base + 4, 0) == '结束' else base + 2)))\n"
      "print('widths', all(s.colinfo_map[c].width >= 5 * 256 for c in range(end)))\n";
  // A rows text holds one fill/border pair per printed row, starting with the column titles just
  // above the base row. The monthly sheet has its end mark four rows below the base row and prints
  // five pairs; the other two print three. Fill 0 stands for a row without a fill pattern.
  const struct {
    const char* file;
    const char* rows;  // column titles, model rows (and the totals row) of the block
    const char* scale;
    bool titleRows;
  } expected[] = {
      {"考勤月报表.xls", "rows 22/boxed 0/boxed 44/boxed 45/boxed 43/boxed", "style:scale-to=\"90%\"", false},
      {"考勤汇总表.xls", "rows 22/boxed 0/boxed 43/boxed", "style:scale-to-X=\"1\"", true},
      {"工资明细报表.xls", "rows 22/boxed 0/boxed 43/boxed", "style:scale-to-X=\"1\"", true},
  };
  std::vector<std::string> files;
  for (const auto& e : expected) files.push_back(PathOf(e.file));
  const auto lo = xls::testing::SofficeConvert(files, "fods", dir_ / "fods");
  ASSERT_EQ(lo.status, 0) << lo.output;
  for (const auto& e : expected) {
    SCOPED_TRACE(e.file);
    const auto x = xls::testing::RunCommand(std::string(xls::testing::kPython) + " '" + script + "' '" +
                                            PathOf(e.file) + "'");
    ASSERT_EQ(x.status, 0) << x.output;
    // xlrd's end column is exclusive, so 0-14 covers the 14 columns to the left of the end mark.
    EXPECT_EQ(x.output, "merged 0:0-14\n" + std::string(e.rows) + "\nwidths True\n");

    std::ifstream in(dir_ / "fods" / (std::filesystem::path(e.file).stem().string() + ".fods"));
    const std::string fods{std::istreambuf_iterator<char>(in), {}};
    // The match is cut down to the first page layout's own tag, so attributes elsewhere in the
    // document cannot satisfy the checks below.
    const std::regex page(R"(<style:page-layout-properties [^>]*>)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(fods, m, page));
    const std::string props = m.str();
    // A4 on its side: 297 mm divided by 25.4 is the 11.6929 inches of page width.
    for (const char* piece : {"fo:page-width=\"11.6929in\"", "fo:page-height=\"8.2681in\"",
                              "style:print-orientation=\"landscape\"", e.scale})
      EXPECT_NE(props.find(piece), std::string::npos) << piece << " in " << props;
    const size_t header = fods.find("<table:table-header-rows>");
    EXPECT_EQ(header != std::string::npos, e.titleRows);
    if (e.titleRows) {
      // Only the text between the two tags is searched. The base row must stay out of it, or the
      // first data row would be repeated on each page as if it were a title.
      const std::string repeated = fods.substr(header, fods.find("</table:table-header-rows>") - header);
      EXPECT_NE(repeated.find("[标题]"), std::string::npos);
      EXPECT_NE(repeated.find("序号"), std::string::npos);
      EXPECT_EQ(repeated.find("行基准点"), std::string::npos);
    }
  }
}

TEST_F(SampleTemplatesTest, AUsersOwnTemplateIsKept) {
  // The file is put there before the templates are written, and it is plain text, so it is kept
  // although it is no workbook.
  std::ofstream(dir_ / "考勤汇总表.xls") << "the user's own";
  std::ostringstream log;
  WriteSampleTemplates(dir_, log);
  std::ifstream in(dir_ / "考勤汇总表.xls");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "the user's own");
  EXPECT_NE(log.str().find("kept "), std::string::npos);
  // Keeping one file must not stop the remaining templates from being written.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "考勤月报表.xls"));
}

}  // namespace
}  // namespace kq::host

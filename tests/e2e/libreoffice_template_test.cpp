// Templates a designer saved with LibreOffice, exported by kqhost and read back by xlrd and by
// LibreOffice: the report keeps the template's column widths, its fitted rows stay fitted in
// every block, its print titles and its own names are on the report sheet, and a title in
// two fonts keeps both.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/xls/codec.h"
#include "tests/e2e/installation_test.h"
#include "tests/platform/xls/interop_tools.h"

namespace kq::e2e {
namespace {

namespace fs = std::filesystem;
using xls::testing::Quote;
using xls::testing::RunCommand;

// What xlrd sees, one fact a line as KEY=VALUE, sheets by index: "col.S.C", "row.S.R"
// (height|custom), "name.S.NAME" (rows:columns|errors, S -1 for the workbook), "runs.S.R.C"
// (position:colour of each run), "text.S.R.C"; rows and columns from 1.
constexpr const char* kFacts = R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for n in b.name_obj_list:
    refs = ""
    if n.result is not None and n.result.kind == xlrd.oREF:
        refs = ",".join("%d-%d:%d-%d" % (r.rowxlo + 1, r.rowxhi, r.colxlo + 1, r.colxhi) for r in n.result.value)
    errors = sum(1 for x in n.raw_formula if x in (0x3C, 0x5C, 0x7C, 0x3D, 0x5D, 0x7D))
    print("name.%d.%s=%s|%d" % (n.scope, n.name, refs, errors))
for i, s in enumerate(b.sheets()):
    for c, info in sorted(s.colinfo_map.items()):
        print("col.%d.%d=%d" % (i, c + 1, info.width))
    for r, info in sorted(s.rowinfo_map.items()):
        print("row.%d.%d=%d|%d" % (i, r + 1, info.height, info.height_mismatch))
    for (r, c), runs in sorted(s.rich_text_runlist_map.items()):
        print("runs.%d.%d.%d=%s" % (i, r + 1, c + 1, " ".join(
            "%d:%d" % (p, b.font_list[f].colour_index) for p, f in runs)))
    for r in range(min(s.nrows, 3)):
        for c in range(s.ncols):
            if s.cell_type(r, c) == xlrd.XL_CELL_TEXT:
                print("text.%d.%d.%d=%s" % (i, r + 1, c + 1, s.cell_value(r, c)))
)";

// The monthly sample's block for January: rows 1 to 3 the header, 31 day rows, the totals.
constexpr int kBlockRows = 35;
constexpr int kColumns = 14;  // A to N
const std::string kTitle = "考勤月报表（内部）";
constexpr uint32_t kRedFrom = 15;  // bytes of "考勤月报表"; five characters

class LibreOfficeTemplateTest : public InstallationTest {
 protected:
  void SetUp() override {
    if (RunCommand(std::string(xls::testing::kPython) + " -c 'import xlrd' && command -v soffice").status != 0)
      GTEST_SKIP() << "xlrd (/usr/bin/python3) or soffice is not installed";
    InstallationTest::SetUp();
  }

  // Edits the sample template `file` of Model/ as a designer would, then has LibreOffice
  // save it over the sample: the template is then LibreOffice's, its heights, widths, runs
  // and names as LibreOffice writes them.
  void Redesign(const std::string& file, const std::function<void(workbook::Workbook&)>& edit) {
    const fs::path model = dir_ / "Model" / file;
    auto book = xls::LoadWorkbook(model.string());
    edit(*book);
    const fs::path designed = dir_ / "designed";
    fs::create_directories(designed);
    xls::SaveWorkbook(*book, (designed / file).string());
    const fs::path saved = dir_ / "lo_saved";
    const auto lo = xls::testing::SofficeConvert({(designed / file).string()}, "xls", saved);
    ASSERT_TRUE(fs::exists(saved / file)) << lo.output;
    fs::copy_file(saved / file, model, fs::copy_options::overwrite_existing);
  }

  std::map<std::string, std::string> Facts(const fs::path& book) {
    const fs::path script = dir_ / "facts.py";
    std::ofstream(script) << kFacts;
    const auto r = RunCommand(std::string(xls::testing::kPython) + " " + Quote(script.string()) + " " +
                              Quote(book.string()));
    EXPECT_EQ(r.status, 0) << r.output;
    std::map<std::string, std::string> facts;
    std::stringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
      if (auto eq = line.find('='); eq != std::string::npos) facts[line.substr(0, eq)] = line.substr(eq + 1);
    return facts;
  }

 public:
  // An export of the department Root.0.1 in January 2024 by a script opening the dialog with
  // `showa`, saved: the report, xlrd's facts of it and of its template, and the number at
  // the end of the report's name (blocks or records); count 0 when there is no report.
  struct Export {
    fs::path report;
    std::map<std::string, std::string> tpl, out;
    int count = 0;
    std::string log;
  };
 protected:
  Export Run(const std::string& showa, const std::string& prefix) {
    Export e;
    const auto r = RunScript("clock 2024-01-31 09:30:05\n" + showa + "node Root.0.1\nconfirm\nsave\n");
    e.log = r.output;
    for (const auto& f : fs::directory_iterator(dir_ / "Excel"))
      if (f.path().filename().string().rfind(prefix + "_", 0) == 0) e.report = f.path();
    if (r.status != 0 || e.report.empty()) return e;
    e.tpl = Facts(dir_ / "Model" / (prefix + ".xls"));
    e.out = Facts(e.report);
    const std::string stem = e.report.stem().string();
    e.count = std::stoi(stem.substr(stem.rfind('_') + 1));
    return e;
  }

  // The text of `part` in the .xlsx LibreOffice makes of `book`.
  std::string LibreOfficeXlsxPart(const fs::path& book, const std::string& part) {
    const fs::path out = dir_ / "lo_xlsx";
    const auto lo = xls::testing::SofficeConvert({book.string()}, "xlsx", out);
    const fs::path xlsx = out / (book.stem().string() + ".xlsx");
    EXPECT_TRUE(fs::exists(xlsx)) << lo.output;
    return RunCommand(std::string(xls::testing::kPython) +
                      " -c 'import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1])"
                      ".read(sys.argv[2]).decode())' " +
                      Quote(xlsx.string()) + " " + part)
        .output;
  }
};

std::string Row(int sheet, int row) { return "row." + std::to_string(sheet) + "." + std::to_string(row); }
std::string Col(int sheet, int column) { return "col." + std::to_string(sheet) + "." + std::to_string(column); }

// Every column of the report sheet (0) as wide as the template's, to the file's unit.
void ExpectTheTemplatesWidths(LibreOfficeTemplateTest::Export& e) {
  for (int c = 1; c <= kColumns; ++c) {
    ASSERT_NE(e.tpl[Col(0, c)], "") << "column " << c << " of the template";
    EXPECT_EQ(e.out[Col(0, c)], e.tpl[Col(0, c)]) << "column " << c << " of the report";
  }
}

void ExpectNoNameAtRefErrors(const std::map<std::string, std::string>& facts) {
  for (const auto& [key, value] : facts) {
    if (key.rfind("name.", 0) == 0) {
      EXPECT_EQ(value.substr(value.size() - 2), "|0") << key << " points at #REF!";
    }
  }
}

TEST_F(LibreOfficeTemplateTest, TheMonthlyReportLooksAsItsTemplateWasDesigned) {
  Redesign("考勤月报表.xls", [](workbook::Workbook& book) {
    workbook::Worksheet& s = book.Sheet(0);
    // A title in two fonts, in a row that fits its 16-point text, as do the column titles.
    const workbook::Cell title = *s.FindCell(1, 1);
    workbook::Font red = book.styles.Get(title.style).font;
    red.colour = 10;
    s.SetCell(1, 1, {kTitle, title.style, {{kRedFrom, red}}});
    s.MutableRow(1).customHeight = false;
    s.MutableRow(3).customHeight = false;
    // Title and column titles on every page, and a name of the sheet's own.
    book.names.push_back({"Print_Titles", 0, s.name() + "!$1:$3", false, true});
    book.names.push_back({"表头", 0, s.name() + "!$B$2:$C$2", false, false});
  });
  Export e = Run("showa monthsheet user=admin title=考勤月报表 table=AttenResult\n", "考勤月报表");
  ASSERT_GE(e.count, 2) << e.log;
  auto& tpl = e.tpl;
  auto& out = e.out;
  const int blocks = e.count;
  ExpectTheTemplatesWidths(e);

  // LibreOffice kept the rows fitted: their height is its measure of the text.
  ASSERT_NE(tpl[Row(0, 1)], "") << "the template's title row";
  ASSERT_EQ(tpl[Row(0, 1)].back(), '0') << "fitted in the template: " << tpl[Row(0, 1)];
  ASSERT_EQ(tpl[Row(0, 3)].back(), '0') << tpl[Row(0, 3)];
  for (int k = 0; k < blocks; ++k) {
    const int top = k * kBlockRows;
    for (int row : {1, 2, 3})
      EXPECT_EQ(out[Row(0, top + row)], tpl[Row(0, row)]) << "block " << k + 1 << " row " << row;
    // The title's two fonts: its own up to "（", red from there.
    const std::string runs = out["runs.0." + std::to_string(top + 1) + ".1"];
    EXPECT_NE(runs.find("5:10"), std::string::npos) << "block " << k + 1 << ": " << runs;
  }
  EXPECT_EQ(out["text.0.1.1"], kTitle);
  EXPECT_NE(tpl["runs.0.1.1"].find("5:10"), std::string::npos) << tpl["runs.0.1.1"];

  // The report sheet (0) has the print titles and the name, pointing at its own rows; the
  // template sheet (1) keeps its own.
  EXPECT_EQ(out["name.0.Print_Titles"], "1-3:1-256|0");
  EXPECT_EQ(out["name.0.表头"], "2-2:2-3|0");
  EXPECT_EQ(out["name.1.Print_Titles"], "1-3:1-256|0");
  ExpectNoNameAtRefErrors(out);

  // LibreOffice reads the same: the print titles of the report sheet, the red run.
  const std::string workbookXml = LibreOfficeXlsxPart(e.report, "xl/workbook.xml");
  EXPECT_NE(workbookXml.find("localSheetId=\"0\" name=\"_xlnm.Print_Titles\""), std::string::npos)
      << workbookXml;
  EXPECT_NE(workbookXml.find(">考勤月报表!$1:$3<"), std::string::npos) << workbookXml;
  EXPECT_NE(workbookXml.find(">考勤月报表!$B$2:$C$2<"), std::string::npos) << workbookXml;
  EXPECT_EQ(workbookXml.find("#REF!"), std::string::npos) << workbookXml;
  const std::string strings = LibreOfficeXlsxPart(e.report, "xl/sharedStrings.xml");
  const size_t red = strings.find("（内部）");
  ASSERT_NE(red, std::string::npos) << strings;
  const size_t run = strings.rfind("<r>", red);
  ASSERT_NE(run, std::string::npos) << strings;
  EXPECT_NE(strings.substr(run, red - run).find("FFFF0000"), std::string::npos) << strings.substr(run, red - run);
}

TEST_F(LibreOfficeTemplateTest, TheSummaryKeepsItsWidthsFittedRowsNamesAndFonts) {
  Redesign("考勤汇总表.xls", [](workbook::Workbook& book) {
    workbook::Worksheet& s = book.Sheet(0);
    const workbook::Cell head = *s.FindCell(2, 2);  // 工号
    workbook::Font red = book.styles.Get(head.style).font;
    red.colour = 10;
    s.SetCell(2, 2, {std::string("工号No"), head.style, {{6, red}}});
    s.MutableRow(2).customHeight = false;
    book.names.push_back({"合计行", 0, s.name() + "!$A$4:$N$4", false, false});
  });
  Export e = Run("showa tallysheet user=admin title=考勤汇总表 table=AttenSum\ntitle 生产部\n",
                 "考勤汇总表");
  ASSERT_GE(e.count, 2) << e.log;
  auto& tpl = e.tpl;
  auto& out = e.out;
  const int records = e.count;
  ExpectTheTemplatesWidths(e);
  ASSERT_EQ(tpl[Row(0, 2)].back(), '0') << "fitted in the template: " << tpl[Row(0, 2)];
  EXPECT_EQ(out[Row(0, 2)], tpl[Row(0, 2)]);
  for (int k = 0; k < records; ++k)
    EXPECT_EQ(out[Row(0, 3 + k)], tpl[Row(0, 3)]) << "record " << k + 1 << " has the model row's height";
  // "No" red from its third character, in the template as LibreOffice saved it and in the
  // report (which leaves out LibreOffice's run in the cell's own font at the start).
  EXPECT_NE(tpl["runs.0.2.2"].find("2:10"), std::string::npos) << tpl["runs.0.2.2"];
  EXPECT_NE(out["runs.0.2.2"].find("2:10"), std::string::npos) << out["runs.0.2.2"];

  // The print titles and LibreOffice's copy of them, and the designer's name, now over the
  // totals row where the records pushed it.
  EXPECT_EQ(out["name.0.Print_Titles"], "1-2:1-256|0");
  const std::string totals = std::to_string(3 + records);
  EXPECT_EQ(out["name.0.合计行"], totals + "-" + totals + ":1-14|0");
  ExpectNoNameAtRefErrors(out);
  const std::string workbookXml = LibreOfficeXlsxPart(e.report, "xl/workbook.xml");
  EXPECT_NE(workbookXml.find("localSheetId=\"0\" name=\"_xlnm.Print_Titles\""), std::string::npos)
      << workbookXml;
  EXPECT_NE(workbookXml.find(">考勤汇总表!$1:$2<"), std::string::npos) << workbookXml;
  EXPECT_NE(workbookXml.find(">考勤汇总表!$A$" + totals + ":$N$" + totals + "<"), std::string::npos)
      << workbookXml;
  EXPECT_EQ(workbookXml.find("#REF!"), std::string::npos) << workbookXml;
}

}  // namespace
}  // namespace kq::e2e

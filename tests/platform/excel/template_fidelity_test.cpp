// Templates written by other programs, driven the way the engines drive them and saved:
// xlrd and LibreOffice must find the template's default font, row heights, hidden rows and
// columns and print titles in what we write.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/basic/runtime_error.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/constants.h"
#include "platform/excel/h_page_breaks.h"
#include "platform/excel/page_setup.h"
#include "platform/excel/workbooks.h"
#include "platform/excel/worksheet.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/support/test_paths.h"

namespace kq::excel {
namespace {

namespace fs = std::filesystem;
using xls::testing::Quote;
using xls::testing::RunCommand;

// The copy of the template sheet is named by Copy itself, so kReport has to be the name Copy makes
// of kTemplate. The tests look facts up under both.
const char* kTemplate = "模版";
const char* kReport = "模版 (2)";
constexpr int kBlockRows = 4;  // title, heads, a hidden row, a data row
// Three blocks of four rows fill rows 1 to 12, which puts the sum in row 13 and ends the print
// area there.
constexpr int kBlocks = 3;

std::string Fixture(const std::string& name) {
  return kq::test::SourceDir() + "/tests/platform/excel/fixtures/" + name;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// "key=value" lines of a fact script, by key.
std::map<std::string, std::string> Facts(const std::string& script, const std::string& args) {
  // The command goes through a shell and args is added as it stands, so a caller quotes its paths.
  auto run = RunCommand(std::string(xls::testing::kPython) + " " + Quote(Fixture(script)) + " " + args);
  // A failed script doesn't stop the test here: the facts it did print are still returned, and the
  // output goes into the failure message.
  EXPECT_EQ(run.status, 0) << run.output;
  std::map<std::string, std::string> facts;
  for (const std::string& line : Lines(run.output)) {
    // Only the first '=' splits a line, so a value may hold more of them. Lines without one are
    // skipped, and of two lines with the same key the later counts.
    auto eq = line.find('=');
    if (eq != std::string::npos) facts[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return facts;
}

// "1.5,2" gives {1.5, 2.0} and an empty list gives no numbers, which is how a missing fact shows
// up in the size checks. An item that is no number makes std::stod throw.
std::vector<double> Numbers(const std::string& list) {
  std::vector<double> out;
  std::stringstream s(list);
  for (std::string item; std::getline(s, item, ',');) out.push_back(std::stod(item));
  return out;
}

// The report the engines make of a template: the template sheet copied before itself, its
// rows deleted, widths set from the template, the template's rows pasted block by block
// with their heights, values and a sum, print area, a page break, the template's print
// title rows and the page setup.
void MakeReport(Application& app, const std::string& from, const std::string& to) {
  Workbook book = app.Workbooks().Open(from);
  Worksheet tpl = book.Worksheets(Variant(1));
  // The copy lands in front and becomes the active sheet, which is how the next line gets hold of
  // it. tpl goes on meaning the template, now the second sheet.
  tpl.Copy(tpl);
  Worksheet report = book.ActiveSheet();
  report.Rows("1:200").Delete();
  for (int c = 1; c <= 6; ++c)
    report.Columns(c).SetColumnWidth(tpl.Columns(c).ColumnWidth().ToDouble());
  for (int b = 0; b < kBlocks; ++b) {
    // The blocks start at rows 1, 5 and 9.
    const int at = 1 + b * kBlockRows;
    tpl.Range("A1:E4").Copy();
    report.Paste(report.Range("A" + std::to_string(at)));
    // Heights are set row by row after the paste: for the second block, r = 2 gives row 7 the
    // height of the template's row 3.
    for (int r = 0; r < kBlockRows; ++r)
      report.Rows(at + r).SetRowHeight(tpl.Rows(1 + r).RowHeight().ToDouble());
    // The data row is the last of its block, so rows 4, 8 and 12 get 1000.25, 2000.5 and 3000.75
    // in column D.
    report.Cells(at + 3, 4).SetValue(Variant(1000.25 * (b + 1)));
  }
  EmptyClipboard();
  const int total = kBlocks * kBlockRows + 1;
  // The sum stands one row below the range it adds up: E13 holds =SUM(E1:E12), so it doesn't refer
  // to itself.
  report.Cells(total, 5).SetFormula("=SUM(E1:E" + std::to_string(total - 1) + ")");
  report.PageSetup().SetPrintArea(Variant("A1:E" + std::to_string(total)));
  // The break is set at A5, the first row of the second block.
  report.HPageBreaks().Add(report.Range("A" + std::to_string(kBlockRows + 1)));
  // The titles are read from the template because the report's own lost their rows to the Delete
  // above. A template without titles must leave the report without them too.
  report.PageSetup().SetPrintTitleRows(Variant(tpl.PageSetup().PrintTitleRows()));
  report.PageSetup().SetPaperSize(xlPaperA4);
  report.PageSetup().SetOrientation(xlLandscape);
  book.SaveAs(to);
  book.Close();
}

// The name serves as the test's suffix and as the stem of the files made from the template. Since
// Seen("") builds the template's path from the name and the set-up opens file, file must be the
// name plus ".xls".
struct Template {
  const char* name;
  const char* file;  // in the suite's folder
};
const Template kTemplates[] = {{"libreoffice", "libreoffice.xls"}, {"xlwt", "xlwt.xls"}};

class TemplateFidelity : public ::testing::TestWithParam<Template> {
 protected:
  // Makes the files for both templates once, before the first test: the templates, what we save of
  // them, then LibreOffice's conversions of these. Failures on the way are mostly gathered in
  // log_, and a test that misses its file prints that log.
  static void SetUpTestSuite() {
    dir_ = xls::testing::TempFolder("template_fidelity");
    // One command checks for the lot, and the first tool missing ends it with a status other than
    // 0. No file is made then, and SetUp fails the tests with the reason.
    auto tools = RunCommand(std::string(xls::testing::kPython) +
                            " -c 'import xlrd, xlwt' && command -v soffice && command -v pdftotext");
    if (tools.status != 0) {
      toolError_ = "xlrd, xlwt (/usr/bin/python3), soffice or pdftotext is missing: " + tools.output;
      return;
    }
    log_ += RunCommand(std::string(xls::testing::kPython) + " " +
                       Quote(Fixture("template_xlwt.py")) + " " + Quote(Path("xlwt.xls")))
                .output;
    log_ += xls::testing::SofficeConvert({Fixture("template_libreoffice.fods")}, "xls", dir_).output;
    std::error_code ec;
    // The converted file carries the stem of its source, so it is renamed to what kTemplates
    // expects. An error is passed over here and appears later as a missing file.
    fs::rename(dir_ / "template_libreoffice.xls", dir_ / "libreoffice.xls", ec);

    Ref<Application> app = Application::Create();
    std::vector<std::string> ours;
    for (const Template& t : kTemplates) {
      // A RuntimeError with one template is logged and the loop goes on, so the other template's
      // tests still have their files.
      try {
        // A plain round trip, and a report.
        Workbook book = app->Workbooks().Open(Path(t.file));
        book.SaveAs(Path(std::string(t.name) + "_resaved.xls"));
        book.Close();
        MakeReport(*app, Path(t.file), Path(std::string(t.name) + "_report.xls"));
      } catch (const RuntimeError& e) {
        log_ += std::string(t.name) + ": " + e.description() + "\n";
      }
      // The untouched template is converted as well, as its widths in LibreOffice are what the
      // other two are measured by. That makes six files, three for either template.
      for (const char* kind : {"", "_resaved", "_report"})
        ours.push_back(Path(std::string(t.name) + kind + ".xls"));
    }
    app->Quit();
    log_ += xls::testing::SofficeConvert(ours, "fods", dir_ / "fods").output;
    log_ += xls::testing::SofficeConvert(ours, "pdf", dir_ / "pdf").output;
  }

  static void TearDownTestSuite() {
    // With an error code given, a folder that can't be removed doesn't throw out of the tear-down.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A fatal failure in SetUp keeps the test body from running, so a missing tool counts as a
  // failure and not as a skipped test.
  void SetUp() override { ASSERT_TRUE(toolError_.empty()) << toolError_; }

  static std::string Path(const std::string& name) { return (dir_ / name).string(); }
  static std::string Stem(const char* kind) { return std::string(GetParam().name) + kind; }

  // What xlrd sees in one of the suite's files ("" the template, "_resaved", "_report").
  static std::map<std::string, std::string> Seen(const char* kind) {
    std::string file = Path(Stem(kind) + ".xls");
    EXPECT_TRUE(fs::exists(file)) << file << "\n" << log_;
    return Facts("template_facts.py", Quote(file));
  }
  // The widths in inches LibreOffice lays columns A to E of each sheet out with.
  static std::map<std::string, std::string> LibreOfficeWidths(const char* kind) {
    std::string file = (dir_ / "fods" / (Stem(kind) + ".fods")).string();
    EXPECT_TRUE(fs::exists(file)) << file << "\n" << log_;
    return Facts("lo_column_widths.py", Quote(file) + " 5");
  }
  // The text of the pages LibreOffice prints.
  static std::string PrintedText(const char* kind) {
    std::string file = (dir_ / "pdf" / (Stem(kind) + ".pdf")).string();
    EXPECT_TRUE(fs::exists(file)) << file << "\n" << log_;
    return RunCommand("pdftotext -layout " + Quote(file) + " -").output;
  }

  // Static because the set-up fills these once for the whole suite, while gtest makes a new
  // fixture object for each test.
  static fs::path dir_;
  static std::string toolError_;
  static std::string log_;
};

fs::path TemplateFidelity::dir_;
std::string TemplateFidelity::toolError_;
std::string TemplateFidelity::log_;

std::string Row(const char* sheet, int row) { return "row." + std::string(sheet) + "!" + std::to_string(row); }
std::string Col(const char* sheet, int col) { return "col." + std::string(sheet) + "!" + std::to_string(col); }

// Height (twips) and hidden flag from a row fact "358|custom0|hidden1".
std::pair<int, bool> HeightOf(const std::string& fact) {
  // std::stoi stops at the first '|', so "358|custom0|hidden1" gives {358, true}. A row without a
  // fact reads as an empty string from the map and gives {-1, false}.
  return {fact.empty() ? -1 : std::stoi(fact), fact.find("hidden1") != std::string::npos};
}

TEST_P(TemplateFidelity, TheDefaultFontAndTheColumnWidthsItMeasuresStay) {
  auto tpl = Seen(""), resaved = Seen("_resaved"), report = Seen("_report");
  const std::string font = tpl["font.0"];
  ASSERT_FALSE(font.empty()) << log_;
  // With Arial in the template, a writer that put in Arial by itself would pass the comparisons
  // below.
  ASSERT_NE(font.rfind("Arial|", 0), 0u) << "the template's default font is not Arial";
  // The first four fonts of a saved file must be the template's font 0, not just the first.
  for (int i = 0; i < 4; ++i) {
    std::string key = "font." + std::to_string(i);
    EXPECT_EQ(resaved[key], font) << key;
    EXPECT_EQ(report[key], font) << key;
  }
  for (const auto& [key, value] : tpl) {
    if (key.rfind("cellfont.", 0) != 0) continue;
    EXPECT_EQ(resaved[key], value) << key;
    // From the '!' on, a key is the same for both sheets. The first block starts in row 1, so a
    // template cell and the report cell at the same address can be compared directly.
    std::string cell = key.substr(key.find('!'));
    EXPECT_EQ(report["cellfont." + std::string(kReport) + cell], value) << "in the report: " << cell;
  }

  // LibreOffice measures file widths against the default font: the same font, the same
  // columns, in the template sheet we saved and in the report whose widths the engine set.
  auto before = LibreOfficeWidths(""), after = LibreOfficeWidths("_resaved"),
       made = LibreOfficeWidths("_report");
  std::vector<double> expected = Numbers(before[kTemplate]);
  ASSERT_EQ(expected.size(), 5u) << log_;
  std::vector<double> kept = Numbers(after[kTemplate]), set = Numbers(made[kReport]);
  ASSERT_EQ(kept.size(), 5u);
  ASSERT_EQ(set.size(), 5u);
  for (size_t c = 0; c < 5; ++c) {
    // A round trip should hardly move a width. The report's widths went through ColumnWidth and
    // SetColumnWidth, so they are allowed four times the difference, 0.02 inches against 0.005.
    EXPECT_NEAR(kept[c], expected[c], 0.005) << "column " << c + 1 << " after a round trip";
    if (c == 2) continue;  // C is hidden
    EXPECT_NEAR(set[c], expected[c], 0.02) << "column " << c + 1 << " of the report";
  }
  std::string printed = PrintedText("_report");
  // These texts appear only if the number formats came along with the paste and the columns are
  // wide enough to show them.
  EXPECT_NE(printed.find("2024-05-31"), std::string::npos) << printed;
  EXPECT_NE(printed.find("98.76%"), std::string::npos) << printed;
  EXPECT_NE(printed.find("123,456.75"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("###"), std::string::npos) << "a column too narrow for its number:\n" << printed;
}

TEST_P(TemplateFidelity, FittedRowHeightsStayAndGoIntoEveryBlock) {
  auto tpl = Seen(""), resaved = Seen("_resaved"), report = Seen("_report");
  const std::string title = tpl[Row(kTemplate, 1)];
  ASSERT_NE(title.find("custom0"), std::string::npos) << "the template's title row is fitted: " << title;
  int height = HeightOf(title).first;
  // 300 twips are 15 points, at 20 twips to the point.
  ASSERT_GT(height, 300) << "14-point text needs more than the default height";
  EXPECT_EQ(resaved[Row(kTemplate, 1)], title) << "height and flag kept";
  for (int b = 0; b < kBlocks; ++b) {
    for (int r = 1; r <= kBlockRows; ++r) {
      auto [expected, hidden] = HeightOf(tpl[Row(kTemplate, r)]);
      // Hidden rows have a test of their own, and a row without a fact has no height to compare.
      if (hidden || expected < 0) continue;
      EXPECT_EQ(HeightOf(report[Row(kReport, b * kBlockRows + r)]).first, expected)
          << "block " << b + 1 << " row " << r;
    }
  }
}

TEST_P(TemplateFidelity, HiddenRowsAndColumnsStayHiddenInEveryBlock) {
  auto tpl = Seen(""), resaved = Seen("_resaved"), report = Seen("_report");
  // If the template itself had lost its hidden row 3 and column C, the checks below would prove
  // nothing.
  ASSERT_TRUE(HeightOf(tpl[Row(kTemplate, 3)]).second) << log_;
  ASSERT_NE(tpl[Col(kTemplate, 3)].find("hidden1"), std::string::npos);
  EXPECT_TRUE(HeightOf(resaved[Row(kTemplate, 3)]).second);
  EXPECT_NE(resaved[Col(kTemplate, 3)].find("hidden1"), std::string::npos);
  for (int b = 0; b < kBlocks; ++b) {
    // Rows 3, 7 and 11 must be hidden, and rows 4, 8 and 12 below them must not be, so hiding
    // doesn't spill over to the data.
    EXPECT_TRUE(HeightOf(report[Row(kReport, b * kBlockRows + 3)]).second) << "block " << b + 1;
    EXPECT_FALSE(HeightOf(report[Row(kReport, b * kBlockRows + 4)]).second) << "block " << b + 1;
  }
  EXPECT_NE(report[Col(kReport, 3)].find("hidden1"), std::string::npos) << report[Col(kReport, 3)];
  EXPECT_NE(report[Col(kReport, 2)].find("hidden0"), std::string::npos);
  std::string printed = PrintedText("_report");
  EXPECT_EQ(printed.find("hidden row"), std::string::npos) << printed;
}

TEST_P(TemplateFidelity, PrintTitlesAreTheTemplatesWithoutRefErrors) {
  auto tpl = Seen(""), report = Seen("_report");
  const std::string titles = tpl["name." + std::string(kTemplate) + "|Print_Titles"];
  const std::string key = "name." + std::string(kReport) + "|Print_Titles";
  if (titles.empty()) {
    // xlwt writes no print titles: the report sheet's, all #REF!, are removed.
    EXPECT_EQ(report.count(key), 0u) << report[key];
    return;
  }
  // The numbers are first row, end row, first column and end column, counted from 0 with the end
  // left out: rows 1 and 2 over the 256 columns of an xls sheet. The part after the bar says that
  // no reference is an error.
  EXPECT_EQ(titles, "0:2:0:256|errors0");
  EXPECT_EQ(report[key], titles);
  // A1:E13 in the same notation: three blocks of four rows and the sum.
  EXPECT_EQ(report["name." + std::string(kReport) + "|Print_Area"], "0:13:0:5|errors0");
}

// Runs each TEST_P once per template and ends the test's name with the template's. gtest wants
// these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Writers, TemplateFidelity, ::testing::ValuesIn(kTemplates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kq::excel

// Our files against programs we did not write: xlrd reads what we write, LibreOffice
// recalculates it; we read what xlwt and LibreOffice write; round trips keep everything.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/xls/codec.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/platform/xls/sample_workbook.h"
#include "tests/platform/xls/workbook_compare.h"

namespace kq::xls {
namespace {

using namespace testing;
using workbook::CellError;
using workbook::Formula;

// 44 and 34 are the character codes of the comma and the double quote, 76 is LibreOffice's number
// for UTF-8; the expected rows below depend on these choices.
const char* kCsvFilter = "csv:Text - txt - csv (StarCalc):44,34,76";

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// One soffice conversion for the LibreOffice fixture at the start; one for every CSV the
// tests compare, once our files exist.
class Interop : public ::testing::Test {
 protected:
  // The steps build on each other: the foreign files must exist before they are loaded and saved
  // again, and all .xls files before the CSV conversion. The tests share the results and find them
  // by stem: ours, lo and xlwt, with _resaved for a copy that went through our reader and writer.
  static void SetUpTestSuite() {
    dir_ = TempFolder("interop");
    // The shell's && makes the status 0 only if both modules import and soffice is on the path.
    // Otherwise the setup ends here with no files made, and SetUp fails each test with the reason.
    auto tools = RunCommand(std::string(kPython) + " -c 'import xlrd, xlwt' && command -v soffice");
    tools_ = tools.status == 0;
    if (!tools_) {
      toolError_ = "xlrd, xlwt (/usr/bin/python3) or soffice is missing: " + tools.output;
      return;
    }
    auto xlwt = RunCommand(std::string(kPython) + " " + Quote(FixturePath("xlwt_source.py")) + " " +
                    Quote((dir_ / "xlwt.xls").string()));
    auto lo = SofficeConvert({FixturePath("libreoffice_source.fods")}, "xls", dir_);
    // soffice names its output after the source file. The rename throws if no such file was made,
    // which ends the setup.
    std::filesystem::rename(dir_ / "libreoffice_source.xls", dir_ / "lo.xls");
    setupLog_ = xlwt.output + lo.output;

    // Built by the same two calls as in RoundTripKeepsEverythingTheModelHolds, which compares its
    // own copy with this file; a change to one has to be made in both.
    auto sample = BuildSampleWorkbook();
    AddSampleRichText(*sample);
    xls::SaveWorkbook(*sample, (dir_ / "ours.xls").string());
    for (const char* name : {"lo", "xlwt"}) {
      auto book = xls::LoadWorkbook((dir_ / (std::string(name) + ".xls")).string());
      xls::SaveWorkbook(*book, (dir_ / (std::string(name) + "_resaved.xls")).string());
    }
    SofficeConvert({(dir_ / "ours.xls").string(), (dir_ / "lo.xls").string(),
                    (dir_ / "lo_resaved.xls").string(), (dir_ / "xlwt.xls").string(),
                    (dir_ / "xlwt_resaved.xls").string()},
                   kCsvFilter, dir_);
    SofficeConvert({(dir_ / "ours.xls").string()}, "xlsx", dir_);
  }

  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so missing tools count as
    // failures and not as skipped tests.
    ASSERT_TRUE(tools_) << toolError_;
  }

  static std::string Path(const std::string& name) { return (dir_ / name).string(); }
  // Takes the name without its extension, unlike Xlrd. The check is not fatal, as ASSERT cannot be
  // used in a function returning a value; a missing file is reported with the setup's log and then
  // read as empty text.
  static std::string Csv(const std::string& name) {
    auto path = dir_ / (name + ".csv");
    EXPECT_TRUE(std::filesystem::exists(path)) << path << "\n" << setupLog_;
    return ReadText(path);
  }
  static std::string Xlrd(const std::string& name) {
    auto r = RunCommand(std::string(kPython) + " " + Quote(FixturePath("xlrd_dump.py")) + " " + Quote(Path(name)));
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }

  static inline std::filesystem::path dir_;
  static inline bool tools_ = false;
  static inline std::string toolError_, setupLog_;
};

// Each line is looked for as a substring, so the order of lines is not checked; a space at the end
// keeps a value such as 1 from matching 12. xlrd counts from zero and gives ends one past the
// last: merged 19 21 0 3 is A20:C21. After row and column comes its cell type: 1 text, 2 number, 3
// date, 4 boolean, 5 error, 6 blank.
TEST_F(Interop, XlrdReadsValuesFormatsAndLayoutWeWrite) {
  std::string dump = Xlrd("ours.xls");
  const char* expected[] = {
      "sheets 2",
      "name 'Print_Area' 0 0:0:20:0:4",
      "name 'Print_Titles' 0 0:0:1:0:256",
      "name 'Rate' -1 1:1:2:0:1",
      "sheet 0 'Data' 23 4 0",
      "cell 0 0 1 'Name' font 'Times New Roman' 240 700 0 fmt 'General' align 2 border 6 1 fill 1 13",
      "cell 1 0 1 'alpha' font 'Arial' 200 400 0 fmt 'General' align 0 border 0 0 fill 0 64",
      "cell 1 1 2 12.5 font 'Arial' 200 400 1 fmt '#,##0.00'",
      "cell 1 2 3 45000.0 font 'Arial' 200 400 0 fmt 'yyyy-mm-dd'",
      "cell 1 3 4 1 ",
      "cell 2 1 2 -3.0 ",
      "cell 2 3 5 7 ",
      "cell 3 0 1 '\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87' ",
      "cell 3 1 2 1234.5678 ",
      "cell 4 1 2 0.01 ",
      "cell 4 3 6 '' font 'Times New Roman' 240 700",
      "runs 7 0 6:Times New Roman:700:10 12:Arial:400:32767",
      "merged 19 21 0 3",
      "merged 22 23 1 4",
      "row 1 600 0",
      "row 4 255 1",
      "row 29 400 0",
      "col 0 5000 0",
      "col 2 3000 1",
      "defcolwidth 10",
      "hbreaks 9 24",
      "vbreaks 2",
      "frozen 1 1 1",
      "zoom 85",
      "gridlines 0",
      "sheet 1 'Other sheet' 2 1 0",
      "cell 1 0 2 7.0 ",
  };
  for (const char* line : expected) EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

TEST_F(Interop, LibreOfficeKeepsTheRunsOfOurRichText) {
  const auto path = dir_ / "ours.xlsx";
  ASSERT_TRUE(std::filesystem::exists(path)) << setupLog_;
  auto r = RunCommand(std::string(kPython) + " " + Quote(FixturePath("xlsx_runs.py")) + " " +
                      Quote(path.string()));
  ASSERT_EQ(r.status, 0) << r.output;
  // LibreOffice names its East Asian font for the Chinese characters: the Latin ones show
  // the run's font; weight and colour are the run's for both.
  EXPECT_NE(r.output.find("Total |Arial|-|- / \xE5\x90\x88\xE8\xAE\xA1 |"), std::string::npos) << r.output;
  // The bold run covers characters 6 to 11 of the cell text: two Chinese ones, a space and SUM.
  // LibreOffice splits it where the script changes, so it appears as two pieces; the font of the
  // first is not checked, only its weight and colour.
  EXPECT_NE(r.output.find("|b|FFFF0000 / SUM|Times New Roman|b|FFFF0000"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(" /  end|Arial|-|-"), std::string::npos) << r.output;
}

TEST_F(Interop, LibreOfficeShowsComputedResultsOfOurFormulas) {
  std::vector<std::string> rows = Lines(Csv("ours"));
  ASSERT_GE(rows.size(), 20u) << Csv("ours");
  // Cells appear as their number format shows them, so 12.5 reads 12.50. With B2 = 12.5, B3 = -3
  // and B4 = 1234.5678 the sum is 1244.0678, B2*2+ROUND(B3/3,2) is 25 - 1 = 24, and -B2^2 is
  // (-12.5)^2 = 156.25.
  const char* expected[] = {
      "Name,Value,Date,",
      "alpha,12.50,2023-03-15,1",
      "beta,-3,,#DIV/0!",
      "\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87,1234.5678,,",
      ",0.01,,",
      ",1244.0678,,",  // SUM(B2:B4)
      ",24,,",         // B2*2+ROUND(B3/3,2)
      "Total \xE5\x90\x88\xE8\xAE\xA1 SUM end,big,,",  // IF, beside a rich text
      ",hellox,,",     // another sheet, quoted name
      ",156.25,,",     // -B2^2: unary minus first
      ",6.25,,",       // percent
      ",1,,",          // COUNTIF with a wildcard
      ",abal,,",       // CONCATENATE and LEFT
      ",45322,,",      // DATE
      ",17.25,,",      // AVERAGE + MAX of absolute references
      ",66.5,,",       // a defined name
      ",#DIV/0!,,",
      ",-6,,",         // recalculated, not the stale cached 999
  };
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i + 1;
  EXPECT_EQ(rows[19], "merged,,,");
}

TEST_F(Interop, LibreOfficeReadsOurPageSetupWindowAndNames) {
  // LibreOffice's own .xlsx of our file shows what it understood of each record.
  auto r = RunCommand(std::string(kPython) +
                      " -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]);"
                      " print(z.read(\"xl/workbook.xml\").decode());"
                      " print(z.read(\"xl/worksheets/sheet1.xml\").decode())' " +
                      Quote(Path("ours.xlsx")));
  ASSERT_EQ(r.status, 0) << r.output;
  // Matched as raw XML, so the strings carry LibreOffice's attribute order and escapes such as
  // &amp;. Some repeat in other units what xlrd sees in ours.xls: row 2 with ht 30 is xlrd's row 1
  // of 600 twips, at 20 to a point.
  const char* expected[] = {
      "localSheetId=\"0\" name=\"_xlnm.Print_Area\" vbProcedure=\"false\">Data!$A$1:$D$20<",
      "localSheetId=\"0\" name=\"_xlnm.Print_Titles\" vbProcedure=\"false\">Data!$1:$1<",
      "name=\"Rate\" vbProcedure=\"false\">&apos;Other sheet&apos;!$A$2<",
      "showGridLines=\"false\"",
      "zoomScale=\"85\"",
      "<pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B2\" activePane=\"bottomRight\" state=\"frozen\"/>",
      "<pageMargins left=\"0.5\" right=\"0.4\" top=\"0.9\" bottom=\"0.8\" header=\"0.3\" footer=\"0.2\"/>",
      "<pageSetup paperSize=\"8\"",
      "fitToWidth=\"1\" fitToHeight=\"0\"",
      "orientation=\"landscape\"",
      "firstPageNumber=\"3\" useFirstPageNumber=\"true\"",
      "gridLines=\"true\"",
      "horizontalCentered=\"true\" verticalCentered=\"false\"",
      "<pageSetUpPr fitToPage=\"true\"/>",
      "<oddHeader>&amp;CPage &amp;P of &amp;N</oddHeader>",
      "<oddFooter>&amp;L&amp;D</oddFooter>",
      "<brk id=\"9\" man=\"true\"",
      "<brk id=\"24\" man=\"true\"",
      "<colBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"2\" man=\"true\"",
      "<mergeCell ref=\"A20:C21\"/>",
      "<mergeCell ref=\"B23:D23\"/>",
      "<row r=\"2\" customFormat=\"false\" ht=\"30\" hidden=\"false\" customHeight=\"true\"",
      "<row r=\"5\" customFormat=\"false\" ht=\"12.75\" hidden=\"true\"",
      "customWidth=\"true\" hidden=\"true\" outlineLevel=\"0\" max=\"3\" min=\"3\"",
  };
  for (const char* text : expected) EXPECT_NE(r.output.find(text), std::string::npos) << text;
}

TEST_F(Interop, ReadsWhatXlwtWrites) {
  auto book = xls::LoadWorkbook(Path("xlwt.xls"));
  ASSERT_EQ(book->SheetCount(), 2u);
  const workbook::Worksheet& s = book->Sheet(0);
  EXPECT_EQ(s.name(), "Values");
  EXPECT_TRUE(book->Sheet(1).hidden);
  // A missing cell gives an empty value, so the comparison fails and reports instead of reading
  // through a null pointer.
  auto value = [&](int r, int c) {
    return s.FindCell(r, c) ? s.FindCell(r, c)->value : workbook::CellValue{};
  };
  EXPECT_EQ(value(1, 1), workbook::CellValue(std::string("Header")));
  EXPECT_EQ(value(1, 2), workbook::CellValue(std::string("\xE4\xB8\xAD\xE6\x96\x87 text")));
  EXPECT_EQ(value(2, 1), workbook::CellValue(42.0));
  EXPECT_EQ(value(2, 2), workbook::CellValue(2.5));
  EXPECT_EQ(value(2, 3), workbook::CellValue(0.1));
  EXPECT_EQ(value(2, 4), workbook::CellValue(-123456789.125));
  EXPECT_EQ(value(3, 1), workbook::CellValue(true));
  // 9,000 characters need more than the 8,224 bytes one BIFF8 record can hold, so the text runs on
  // into a continuation record and the reader has to join the pieces. The mixed text below, at two
  // bytes a character, needs 20,000 bytes and runs over several records.
  EXPECT_EQ(value(3, 3), workbook::CellValue(std::string(9000, 'x')));
  std::string mixed;
  for (int i = 0; i < 5000; ++i) mixed += "\xC3\xA9";
  for (int i = 0; i < 5000; ++i) mixed += "\xE4\xB8\xAD";
  EXPECT_EQ(value(3, 4), workbook::CellValue(mixed));
  struct F {
    int row, column;
    const char* text;
  } formulas[] = {
      {4, 1, "=SUM(A2:D2)"},
      {4, 2, "=IF(A2>40,\"big\",\"small\")"},
      {4, 3, "='Hidden one'!A1&\"!\""},
      {4, 4, "=ROUND(B2*3.3,1)-MAX(A2,B2)"},
      {5, 1, "=-A2^2+10%"},
      {5, 2, "=AVERAGE(A2:B2)*(1+2)"},
      {5, 3, "=LEN(A1)>=6"},
      {5, 4, "=TODAY()-DATE(2000,1,1)"},
  };
  for (const F& f : formulas) {
    // get_if returns null when the cell holds anything but a formula; the fatal check then stops
    // before the pointer is used. The text was rebuilt from tokens and has the leading = that
    // DecodeFormula leaves off.
    const auto* formula = std::get_if<Formula>(&s.FindCell(f.row, f.column)->value);
    ASSERT_TRUE(formula) << f.text;
    EXPECT_EQ(formula->text, f.text);
  }
  const workbook::CellStyle& header = book->styles.Get(s.FindCell(1, 1)->style);
  EXPECT_EQ(header.font.name, "Courier New");
  EXPECT_EQ(header.font.weight, 700);
  EXPECT_TRUE(header.font.italic);
  EXPECT_EQ(header.font.heightTwips, 280);
  EXPECT_EQ(header.font.colour, 10);  // xlwt's "red"
  EXPECT_EQ(header.borders.left.line, workbook::BorderLine::Thin);
  EXPECT_EQ(header.borders.right.line, workbook::BorderLine::Medium);
  EXPECT_EQ(header.borders.top.line, workbook::BorderLine::Dashed);
  EXPECT_EQ(header.borders.bottom.line, workbook::BorderLine::Double);
  EXPECT_EQ(header.fill.pattern, 1);
  EXPECT_EQ(header.fill.foreground, 42);  // light green
  EXPECT_EQ(header.alignment.horizontal, workbook::HorizontalAlign::Right);
  EXPECT_EQ(header.alignment.vertical, workbook::VerticalAlign::Centre);
  EXPECT_TRUE(header.alignment.wrap);
  EXPECT_EQ(book->styles.Get(s.FindCell(2, 2)->style).numberFormat, "#,##0.00");
  EXPECT_EQ(book->styles.Get(s.FindCell(3, 2)->style).numberFormat, "yyyy-mm-dd");
  // Cells without a value must survive for the sake of their format. Equal style indexes mean that
  // they share the header's entry in the style table rather than a copy.
  for (int c = 5; c <= 8; ++c) {
    ASSERT_TRUE(s.FindCell(6, c)) << "blank with a format in column " << c;
    EXPECT_EQ(s.FindCell(6, c)->style, s.FindCell(1, 1)->style);
  }
  // First row, first column, last row, last column, with the ends included: A7:C8.
  EXPECT_EQ(s.mergedAreas, (std::vector<workbook::CellRange>{{7, 1, 8, 3}}));
  EXPECT_EQ(s.FindColumn(1)->width256, 6000);
  EXPECT_EQ(s.FindColumn(4)->width256, 1500);
  EXPECT_TRUE(s.FindColumn(6)->hidden);
  EXPECT_EQ(s.FindRow(2)->heightTwips, 500);
  EXPECT_TRUE(s.FindRow(2)->customHeight);
  EXPECT_TRUE(s.FindRow(10)->hidden);
  EXPECT_EQ(s.rowBreaks, std::vector<int>{6});
  EXPECT_EQ(s.columnBreaks, std::vector<int>{3});
  EXPECT_EQ(s.window.frozenRows, 1);
  EXPECT_EQ(s.window.frozenColumns, 1);
  EXPECT_EQ(s.window.zoomPercent, 75);
  EXPECT_FALSE(s.window.showGridlines);
  const workbook::PageSetup& p = s.pageSetup;
  EXPECT_TRUE(p.landscape);
  EXPECT_EQ(p.paperSize, 8);
  EXPECT_EQ(p.header, "&CReport");
  EXPECT_EQ(p.footer, "&RPage &P");
  EXPECT_DOUBLE_EQ(p.leftMargin, 0.5);
  EXPECT_DOUBLE_EQ(p.rightMargin, 0.6);
  EXPECT_DOUBLE_EQ(p.topMargin, 1.1);
  EXPECT_DOUBLE_EQ(p.bottomMargin, 1.2);
  EXPECT_TRUE(p.printGridlines);
  EXPECT_TRUE(p.printHeadings);
  EXPECT_TRUE(p.centreHorizontally);
  EXPECT_TRUE(p.centreVertically);
  // The message is evaluated only if the check fails, and then the list has a first element for
  // front() to return.
  EXPECT_TRUE(book->droppedOnOpen.empty()) << book->droppedOnOpen.front();
}

TEST_F(Interop, ReadsWhatLibreOfficeWrites) {
  auto book = xls::LoadWorkbook(Path("lo.xls"));
  ASSERT_EQ(book->SheetCount(), 2u);
  const workbook::Worksheet& s = book->Sheet(0);
  EXPECT_EQ(s.name(), "Summary");
  EXPECT_EQ(book->Sheet(1).name(), "Data 2");
  auto cell = [&](int r, int c) { return s.FindCell(r, c); };
  EXPECT_EQ(cell(2, 1)->value, workbook::CellValue(std::string("Apples")));
  EXPECT_EQ(cell(2, 2)->value, workbook::CellValue(12.5));
  EXPECT_EQ(cell(2, 3)->value, workbook::CellValue(0.125));
  EXPECT_EQ(book->styles.Get(cell(2, 3)->style).numberFormat, "0.00%");
  EXPECT_EQ(cell(2, 4)->value, workbook::CellValue(true));
  EXPECT_EQ(cell(3, 4)->value, workbook::CellValue(45351.0));
  struct F {
    int row, column;
    const char* text;
  } formulas[] = {
      {4, 2, "=SUM(B2:B3)"},
      {4, 3, "=IF(B2>10,\"big\",\"small\")"},
      {4, 4, "='Data 2'!A1*2"},
      {5, 1, "=ROUND(B4/3,2)"},
      {5, 2, "=Rate*B2"},
      {5, 3, "=1/0"},
      {5, 4, "=CONCATENATE(\"a\",A2)"},
  };
  for (const F& f : formulas) {
    const auto* formula = std::get_if<Formula>(&cell(f.row, f.column)->value);
    ASSERT_TRUE(formula) << f.text;
    EXPECT_EQ(formula->text, f.text);
  }
  // The result stored with the formula is read along with its text: 12.5 in B2 and 7 in B3.
  // decltype builds a value of the member's own type for the comparison.
  EXPECT_EQ(std::get<Formula>(cell(4, 2)->value).cached, decltype(Formula::cached)(19.5));
  const workbook::CellStyle& header = book->styles.Get(cell(1, 1)->style);
  EXPECT_EQ(header.font.weight, 700);
  EXPECT_EQ(header.font.heightTwips, 240);
  EXPECT_EQ(header.fill.pattern, 1);
  // Colour numbers from 8 on point into the workbook's palette, whose first element is number 8.
  // LibreOffice chooses the number, so the test follows it to the colour instead of fixing it.
  EXPECT_EQ(book->palette[header.fill.foreground - 8], 0xFFFF00u);
  EXPECT_EQ(header.borders.bottom.line, workbook::BorderLine::Thin);
  EXPECT_EQ(header.alignment.horizontal, workbook::HorizontalAlign::Centre);
  EXPECT_EQ(s.mergedAreas, (std::vector<workbook::CellRange>{{1, 2, 1, 3}}));
  EXPECT_EQ(s.FindRow(1)->heightTwips, 720);
  EXPECT_EQ(s.FindColumn(1)->width256, 4355);
  EXPECT_EQ(s.rowBreaks, std::vector<int>{4});
  EXPECT_EQ(s.columnBreaks, std::vector<int>{4});
  const workbook::PageSetup& p = s.pageSetup;
  EXPECT_TRUE(p.landscape);
  EXPECT_EQ(p.paperSize, 8);  // A3
  EXPECT_EQ(p.scale, 80);
  EXPECT_GT(p.topMargin, 0.7);  // LibreOffice adds part of the header's height
  EXPECT_LT(p.topMargin, 0.95);
  EXPECT_NEAR(p.leftMargin, 0.4, 0.01);
  EXPECT_TRUE(p.printGridlines);
  EXPECT_TRUE(p.printHeadings);
  EXPECT_TRUE(p.centreHorizontally);
  EXPECT_FALSE(p.centreVertically);
  // LibreOffice names the font inside the codes: &C&"DejaVu Sans,Book"Monthly report.
  EXPECT_EQ(p.header.rfind("&C", 0), 0u) << p.header;
  EXPECT_NE(p.header.find("Monthly report"), std::string::npos) << p.header;
  EXPECT_EQ(p.footer.rfind("&R", 0), 0u) << p.footer;
  EXPECT_NE(p.footer.find("Page &P"), std::string::npos) << p.footer;
  std::vector<workbook::DefinedName> names = {
      {"Print_Area", 0, "Summary!$A$1:$D$5", false, true},
      {"Print_Titles", 0, "Summary!$1:$1", false, true},
      {"Rate", -1, "'Data 2'!$A$2", false, false},
  };
  for (const auto& n : names)
    EXPECT_NE(std::find(book->names.begin(), book->names.end(), n), book->names.end()) << n.name;
  // Small streams live in the mini stream; LibreOffice reads them back from our copy too
  // (LibreOfficeSeesTheSameAfterOurRoundTrip).
  ASSERT_EQ(book->keptStreams.size(), 2u);
  EXPECT_EQ(book->keptStreams[0].name, "\005SummaryInformation");
  EXPECT_EQ(book->keptStreams[1].name, "\005DocumentSummaryInformation");
  // A compound file keeps streams shorter than 4,096 bytes in its mini stream, so this size shows
  // that reading went through there.
  EXPECT_LT(book->keptStreams[0].bytes.size(), 4096u);
}

// Our own file is compared with the model it was saved from. Foreign files have no such model, so
// their first reading is compared with the reading of the saved copy: that finds what the writer
// loses, not what the reader missed the first time.
TEST_F(Interop, RoundTripKeepsEverythingTheModelHolds) {
  auto sample = BuildSampleWorkbook();
  AddSampleRichText(*sample);
  auto ours = xls::LoadWorkbook(Path("ours.xls"));
  ExpectSameWorkbook(*sample, *ours);
  for (const char* name : {"lo", "xlwt"}) {
    SCOPED_TRACE(name);
    auto first = xls::LoadWorkbook(Path(std::string(name) + ".xls"));
    auto second = xls::LoadWorkbook(Path(std::string(name) + "_resaved.xls"));
    ExpectSameWorkbook(*first, *second);
  }
}

// The foreign file and our copy are both judged by LibreOffice here, so a loss our own reader
// would miss on both sides can show up. Two absent files would compare equal as empty texts, but
// Csv has then already reported them.
TEST_F(Interop, LibreOfficeSeesTheSameAfterOurRoundTrip) {
  EXPECT_EQ(Csv("lo"), Csv("lo_resaved"));
  EXPECT_EQ(Csv("xlwt"), Csv("xlwt_resaved"));
}

// Each text starts with its row number and is therefore distinct; equal texts would be stored once
// in the SST and the file would stay small.
TEST_F(Interop, XlrdReadsAFileLargeEnoughForDifatSectors) {
  workbook::Workbook book;
  workbook::Worksheet& sheet = book.AddSheet("Big");
  // 2,000 distinct texts of 4,000 characters: an SST of 8 MB, past the 109 FAT sectors
  // the header holds.
  for (int r = 1; r <= 2000; ++r) sheet.SetValue(r, 1, std::to_string(r) + std::string(4000, 'a' + r % 26));
  sheet.SetValue(2001, 1, 3.5);
  std::string path = Path("big.xls");
  xls::SaveWorkbook(book, path);
  // A FAT sector of 512 bytes lists 128 sectors, so the 109 in the header reach 109 * 128 * 512 =
  // 7,143,424 bytes. A file above 7.2 million needs more FAT sectors, which only DIFAT sectors can
  // list.
  EXPECT_GT(std::filesystem::file_size(path), 7'200'000u);
  auto r = RunCommand(std::string(kPython) +
               " -c 'import sys, xlrd; s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0);"
               " print(s.nrows, s.cell_value(0, 0)[:5], len(s.cell_value(1999, 0)), s.cell_value(2000, 0))' " +
               Quote(path));
  // Row 1 is "1" followed by b, as 'a' + 1 % 26 is b; row 2000 has 4 digits and 4,000 letters,
  // hence 4004. The comparison is exact, so any further output fails it too.
  EXPECT_EQ(r.output, "2001 1bbbb 4004 3.5\n");
}

}  // namespace
}  // namespace kq::xls

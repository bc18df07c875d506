// Packages checked against programs we did not write: openpyxl and pandas read ours,
// LibreOffice re-saves ours and recalculates, and files written by openpyxl, xlsxwriter and
// LibreOffice read as they were made and save back the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/basic/clock.h"
#include "platform/xlsx/codec.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/platform/xls/sample_workbook.h"
#include "tests/platform/xls/workbook_compare.h"
#include "tests/support/test_paths.h"
#include "tests/support/fixed_clock.h"

namespace kq::xlsx {
namespace {

using xls::testing::kPython;
using xls::testing::Quote;
using xls::testing::RunCommand;

// Checks our packages against other spreadsheet programs in both directions. In one, a sample
// workbook is saved and then described by a Python script, or converted by LibreOffice and loaded
// again for comparison. In the other, a script makes files with openpyxl and xlsxwriter,
// LibreOffice converts one of them, and each is loaded, checked and sent through a save and a
// reload. The programs run as separate commands, so everything passes through files in a temporary
// folder and through the text they print. Tests that need the Python modules skip when one cannot
// be imported.
const std::string kScripts = kq::test::SourceDir() + "/tests/platform/xlsx/scripts/";

using kq::test::FixedClock;

// One import of all three modules, so a test also skips when a module it does not use itself is
// the one missing.
bool HasPythonModules() {
  return RunCommand(std::string(kPython) + " -c 'import openpyxl, pandas, xlsxwriter'").status == 0;
}

// A failing script is recorded but does not stop the test: whatever it printed is returned, and
// the line checks that follow then fail on it as well.
std::string Describe(const std::string& path) {
  auto r = RunCommand(std::string(kPython) + " " + Quote(kScripts + "describe_openpyxl.py") + " " + Quote(path));
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

// The whole line must match, so a longer number or an extra field counts as a difference. The
// order of the lines does not matter. A miss prints the full text.
void ExpectLine(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l))
    if (l == line) return;
  ADD_FAILURE() << "no line \"" << line << "\" in:\n" << text;
}

TEST(XlsxInterop, OpenpyxlAndPandasReadOurs) {
  if (!HasPythonModules()) GTEST_SKIP() << "python3-openpyxl, python3-pandas or python3-xlsxwriter is not installed";
  FixedClock clock;
  auto dir = xls::testing::TempFolder("xlsx_openpyxl");
  const std::string path = (dir / "ours.xlsx").string();
  SaveWorkbook(*xls::testing::BuildSampleWorkbook(), path);
  const std::string d = Describe(path);
  // A cell line gives the stored content and then the value: for a formula, its text and the
  // cached result. B6 sums 12.5, -3 and 1234.5678 to 1244.0678, and B16 is (12.5 - 3) * Rate =
  // 66.5 with Rate at 7. Day 45322 is 31 January 2024. The pandas line lists the 20 rows of column
  // B, with nan where it finds no value.
  for (const char* line : {
           "sheets Data|Other sheet",
           "cell Data B2 12.5 12.5",
           "cell Data A4 'Ünïcødé 中文' 'Ünïcødé 中文'",
           "cell Data D2 True True",
           "cell Data D3 '#DIV/0!' '#DIV/0!'",
           "cell Data B6 '=SUM(B2:B4)' 1244.0678",
           "cell Data B8 '=IF(B2>10,\"big\",\"small\")' 'big'",
           "cell Data B9 '=\\'Other sheet\\'!A1&\"x\"' 'hellox'",
           "cell Data B14 '=DATE(2024,1,31)' 45322",
           "cell Data B16 '=(B2+B3)*Rate' 66.5",
           "cell Data B18 '=B3*2' -6",
           "style Data A1 bold - solid General Times New Roman 12.0",
           "style Data C2 - - - yyyy-mm-dd Arial 10.0",
           "merged Data A20:C21",
           "width Data A 19.5312 -",
           "width Data C 11.7188 hidden",
           "height Data 2 30.0 -",
           "height Data 5 12.75 hidden",
           "freeze Data B2",
           "page Data landscape 8 True 1 0 100",
           "margins Data 0.5 0.4 0.9 0.8 0.3 0.2",
           "header Data Page &P of &N &D",
           "breaks Data [9, 24] [2]",
           "print_area Data ['$A$1:$D$20']",
           "print_titles Data $1:$1",
           "name Rate 'Other sheet'!$A$2",
           "pandas Data 20 4 Value|12.5|-3|1234.5678|0.01|1244.0678|24|big|hellox|156.25|6.25|1|abal|45322|17.25|66.5|nan|-6|nan|nan",
       })
    ExpectLine(d, line);
  std::filesystem::remove_all(dir);
}

// LibreOffice reads our package, calculates every formula again and saves its own; we read
// that back with the same values, and the results we cached are the ones it calculated.
TEST(XlsxInterop, LibreOfficeReadsOursAndAgreesWithOurResults) {
  FixedClock clock;
  auto dir = xls::testing::TempFolder("xlsx_lo");
  const std::string path = (dir / "ours.xlsx").string();
  auto sample = xls::testing::BuildSampleWorkbook();
  // Without the stale result: LibreOffice keeps a cached value it is given, as the format allows.
  sample->Sheet(0).SetValue(18, 2, workbook::Formula{"=B3*2", {}});
  SaveWorkbook(*sample, path);
  // The converted file has the same name as ours, so it goes into a subfolder and leaves the
  // original to be loaded as well.
  auto out = dir / "lo";
  std::filesystem::create_directories(out);
  auto r = xls::testing::SofficeConvert({path}, "xlsx:Calc MS Excel 2007 XML", out);
  ASSERT_TRUE(std::filesystem::exists(out / "ours.xlsx")) << r.output;
  auto theirs = LoadWorkbook((out / "ours.xlsx").string());
  // Our side is loaded from the saved file too, so both books have gone through the same reader
  // and the results compared are the ones really in the package.
  auto ours = LoadWorkbook(path);
  ASSERT_EQ(theirs->SheetCount(), ours->SheetCount());
  size_t compared = 0;
  // Walks our cells only, so cells LibreOffice adds are not noticed. An ASSERT in here leaves just
  // the lambda: the walk goes on with the next cell, and the one that failed is not counted.
  ours->Sheet(0).ForEachCell([&](int row, int column, const workbook::Cell& cell) {
    const workbook::Cell* other = theirs->Sheet(0).FindCell(row, column);
    const std::string where = "R" + std::to_string(row) + "C" + std::to_string(column);
    if (const auto* f = std::get_if<workbook::Formula>(&cell.value)) {
      ASSERT_NE(other, nullptr) << where;
      const auto* g = std::get_if<workbook::Formula>(&other->value);
      ASSERT_NE(g, nullptr) << where;
      if (const double* d = std::get_if<double>(&f->cached)) {
        ASSERT_TRUE(std::holds_alternative<double>(g->cached)) << where;
        // The tolerance is relative for large results and absolute below 1: for 1244.0678 it is
        // about 0.0000012. Texts, logicals and errors in the other branch must match exactly.
        EXPECT_NEAR(*d, std::get<double>(g->cached), 1e-9 * std::max(1.0, std::abs(*d))) << where;
      } else {
        EXPECT_EQ(f->cached, g->cached) << where;
      }
      ++compared;
    } else if (!std::holds_alternative<std::monostate>(cell.value)) {
      ASSERT_NE(other, nullptr) << where;
      // LibreOffice saves a logical or error constant as a formula that makes it: TRUE().
      if (const auto* g = std::get_if<workbook::Formula>(&other->value)) {
        // A cached result and a cell value are different variants, so the result is converted
        // before comparing, with no result becoming an empty cell. The test on the type must be
        // constexpr, so that each branch is compiled only for the types it fits.
        workbook::CellValue shown = std::visit([](const auto& v) -> workbook::CellValue {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) return {};
          else return v;
        }, g->cached);
        EXPECT_EQ(cell.value, shown) << where << " " << g->text;
      } else {
        EXPECT_EQ(cell.value, other->value) << where;
      }
    }
  });
  // The number of formulas in the first sheet of the sample. It guards against a walk that met
  // none and so passed without comparing; adding a formula to the sample changes it.
  EXPECT_EQ(compared, 13u);
  EXPECT_EQ(theirs->Sheet(0).mergedAreas, ours->Sheet(0).mergedAreas);
  EXPECT_EQ(theirs->Sheet(0).pageSetup.landscape, true);
  EXPECT_EQ(theirs->Sheet(0).pageSetup.header, ours->Sheet(0).pageSetup.header);
  std::filesystem::remove_all(dir);
}

// The same workbook made by openpyxl, by xlsxwriter and by LibreOffice from openpyxl's.
TEST(XlsxInterop, PeersFilesReadAsMadeAndSaveBackTheSame) {
  if (!HasPythonModules()) GTEST_SKIP() << "python3-openpyxl, python3-pandas or python3-xlsxwriter is not installed";
  FixedClock clock;
  auto dir = xls::testing::TempFolder("xlsx_peers");
  auto r = RunCommand(std::string(kPython) + " " + Quote(kScripts + "make_peer_files.py") + " " + Quote(dir.string()));
  ASSERT_EQ(r.status, 0) << r.output;
  auto lo = dir / "lo";
  std::filesystem::create_directories(lo);
  xls::testing::SofficeConvert({(dir / "openpyxl.xlsx").string()}, "xlsx:Calc MS Excel 2007 XML", lo);
  // The result of the conversion is not looked at, so this check is what stops the test when
  // LibreOffice produced nothing.
  ASSERT_TRUE(std::filesystem::exists(lo / "openpyxl.xlsx"));
  struct Peer {
    std::string path;
    bool keepsPanes;     // LibreOffice's headless build writes no pane
  };
  const Peer peers[] = {{(dir / "openpyxl.xlsx").string(), true},
                        {(dir / "xlsxwriter.xlsx").string(), true},
                        {(lo / "openpyxl.xlsx").string(), false}};
  // The same expectations hold for all three files, whichever program wrote them; only the panes
  // are set apart.
  for (const Peer& peer : peers) {
    SCOPED_TRACE(peer.path);
    auto book = LoadWorkbook(peer.path);
    ASSERT_EQ(book->SheetCount(), 2u);
    const workbook::Worksheet& s = book->Sheet(0);
    EXPECT_EQ(s.name(), "Data");
    EXPECT_TRUE(book->Sheet(1).hidden);
    const workbook::Cell* a1 = s.FindCell(1, 1);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->value, workbook::CellValue(std::string("Name")));
    const workbook::CellStyle& head = book->styles.Get(a1->style);
    EXPECT_EQ(head.font.weight, 700);
    EXPECT_EQ(head.font.name, "Arial");
    EXPECT_EQ(head.font.heightTwips, 240);
    // Colours from 8 to 63 index the palette, which starts at 8: colour 10 would be palette[2].
    // The two asserts must come before the lookup, since a colour outside that range would read
    // past the array. The fill below works the same way.
    ASSERT_GE(head.font.colour, 8);
    ASSERT_LT(head.font.colour, 64);
    EXPECT_EQ(book->palette[head.font.colour - 8], 0xFF0000u);
    EXPECT_EQ(head.fill.pattern, 1);
    ASSERT_GE(head.fill.foreground, 8);
    ASSERT_LT(head.fill.foreground, 64);
    EXPECT_EQ(book->palette[head.fill.foreground - 8], 0xFFFF00u);
    EXPECT_EQ(head.borders.bottom.line, workbook::BorderLine::Thin);
    EXPECT_EQ(head.alignment.horizontal, workbook::HorizontalAlign::Centre);
    EXPECT_TRUE(head.alignment.wrap);
    EXPECT_EQ(book->styles.Get(s.FindCell(1, 2)->style).numberFormat, "0.00");
    ASSERT_NE(s.FindCell(3, 2), nullptr);
    EXPECT_EQ(std::get<workbook::Formula>(s.FindCell(3, 2)->value).text, "=B1+B2");
    // The two trailing spaces are part of the text and must survive the XML.
    EXPECT_EQ(s.FindCell(2, 1)->value, workbook::CellValue(std::string("alpha  ")));
    EXPECT_EQ(s.mergedAreas, (std::vector<workbook::CellRange>{{5, 1, 6, 3}}));
    ASSERT_NE(s.FindColumn(1), nullptr);
    // Stored in 1/256 of a character. Widths from 19.95 to 20.75 pass, which leaves room for small
    // differences between the programs.
    EXPECT_NEAR(s.FindColumn(1)->width256 / 256.0, 20.35, 0.4);
    ASSERT_NE(s.FindColumn(3), nullptr);
    EXPECT_TRUE(s.FindColumn(3)->hidden);
    ASSERT_NE(s.FindRow(2), nullptr);
    // Twips are twentieths of a point, so 600 is a height of 30 points.
    EXPECT_EQ(s.FindRow(2)->heightTwips, 600);
    EXPECT_TRUE(s.FindRow(2)->customHeight);
    ASSERT_NE(s.FindRow(4), nullptr);
    EXPECT_TRUE(s.FindRow(4)->hidden);
    if (peer.keepsPanes) {
      EXPECT_EQ(s.window.frozenRows, 1);
      EXPECT_EQ(s.window.frozenColumns, 1);
    }
    EXPECT_TRUE(s.pageSetup.landscape);
    EXPECT_EQ(s.pageSetup.paperSize, 8);
    EXPECT_TRUE(s.pageSetup.fitToPage);
    EXPECT_EQ(s.pageSetup.fitWidth, 1);
    // One page wide and 0 pages tall: zero leaves the number of pages downwards open.
    EXPECT_EQ(s.pageSetup.fitHeight, 0);
    EXPECT_DOUBLE_EQ(s.pageSetup.leftMargin, 0.5);
    // Searched for within the header, so codes or text a program puts around it do no harm.
    EXPECT_NE(s.pageSetup.header.find("Page &P"), std::string::npos) << s.pageSetup.header;
    EXPECT_EQ(s.rowBreaks, std::vector<int>{11});
    bool area = false, titles = false;
    // Print areas and titles are kept as built-in names scoped to a sheet, here the first. The
    // title rows are accepted as 1:1 or $1:$1; both are searched for because the second does not
    // contain the first.
    for (const workbook::DefinedName& n : book->names) {
      if (n.builtin && n.name == "Print_Area" && n.sheetScope == 0) area = n.formula.find("$A$1:$C$10") != std::string::npos;
      if (n.builtin && n.name == "Print_Titles" && n.sheetScope == 0) titles = n.formula.find("1:1") != std::string::npos || n.formula.find("$1:$1") != std::string::npos;
    }
    EXPECT_TRUE(area);
    EXPECT_TRUE(titles);
    // Nothing of it is lost on reading.
    EXPECT_TRUE(book->droppedOnOpen.empty()) << book->droppedOnOpen.front();
    // What was read saves and reads back the same.
    const std::string copy = (dir / "copy.xlsx").string();
    // Each file overwrites the copy of the one before; it is read again at once, so none is needed
    // later.
    SaveWorkbook(*book, copy);
    xls::testing::ExpectSameWorkbook(*book, *LoadWorkbook(copy), workbook::FormulaResult());
  }
  std::filesystem::remove_all(dir);
}

// The template features as openpyxl and xlsxwriter write them, and as LibreOffice re-saves
// openpyxl's: each read as made and saved back the same.
TEST(XlsxInterop, PeersFeaturesReadAsMade) {
  if (!HasPythonModules()) GTEST_SKIP() << "python3-openpyxl, python3-pandas or python3-xlsxwriter is not installed";
  auto dir = xls::testing::TempFolder("xlsx_peer_features");
  auto r = RunCommand(std::string(kPython) + " " + Quote(kScripts + "make_peer_files.py") + " " + Quote(dir.string()));
  ASSERT_EQ(r.status, 0) << r.output;
  auto lo = dir / "lo";
  std::filesystem::create_directories(lo);
  // Starts from the xlsxwriter file, so the converted one should have its picture too.
  xls::testing::SofficeConvert({(dir / "xlsxwriter_features.xlsx").string()}, "xlsx:Calc MS Excel 2007 XML", lo);
  const std::vector<std::string> files = {(dir / "openpyxl_features.xlsx").string(),
                                          (dir / "xlsxwriter_features.xlsx").string(),
                                          (lo / "xlsxwriter_features.xlsx").string()};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(std::filesystem::exists(file));
    auto book = LoadWorkbook(file);
    const workbook::Worksheet& s = book->Sheet(0);
    ASSERT_EQ(s.hyperlinks.size(), 1u);
    EXPECT_EQ(s.hyperlinks[0].area, (workbook::CellRange{2, 2, 2, 2}));
    EXPECT_EQ(s.hyperlinks[0].target, "https://example.com/");
    ASSERT_EQ(s.comments.size(), 1u);
    EXPECT_EQ(s.comments[0].row, 2);
    EXPECT_EQ(s.comments[0].column, 3);
    EXPECT_NE(s.comments[0].text.find("a note"), std::string::npos) << s.comments[0].text;
    ASSERT_EQ(s.validations.size(), 1u);
    EXPECT_EQ(s.validations[0].type, workbook::ValidationType::List);
    EXPECT_EQ(s.validations[0].areas, (std::vector<workbook::CellRange>{{2, 4, 5, 4}}));
    EXPECT_EQ(s.validations[0].formula1, "\"a,b,c\"");
    // Counted over all blocks, since a program may put both rules in one block or give each its
    // own.
    size_t rules = 0;
    for (const workbook::ConditionalFormat& f : s.conditionalFormats) rules += f.rules.size();
    EXPECT_EQ(rules, 2u);
    ASSERT_TRUE(s.autoFilter);
    EXPECT_EQ(s.autoFilter->area, (workbook::CellRange{1, 1, 11, 1}));
    EXPECT_TRUE(s.protection.enabled);
    EXPECT_EQ(s.protection.passwordHash, 0xDAA7);  // "secret"
    ASSERT_NE(s.FindRow(3), nullptr);
    EXPECT_EQ(s.FindRow(3)->outlineLevel, 1);
    // Matches the file made by xlsxwriter and also LibreOffice's version of it, which keeps the
    // name; the openpyxl file is not asked for a picture.
    if (file.find("xlsxwriter") != std::string::npos) {
      ASSERT_EQ(s.pictures.size(), 1u);
      // Anchors count rows and columns from 1, so this corner is in cell F3.
      EXPECT_EQ(s.pictures[0].anchor.firstRow, 3);
      EXPECT_EQ(s.pictures[0].anchor.firstColumn, 6);
      EXPECT_EQ(s.pictures[0].format, workbook::ImageFormat::Png);
    }
    const std::string copy = (dir / "copy.xlsx").string();
    SaveWorkbook(*book, copy);
    // Compares the copy with what was read, not with what the script wrote, so it also covers
    // features the checks above leave out.
    xls::testing::ExpectSameWorkbook(*book, *LoadWorkbook(copy), workbook::FormulaResult());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kq::xlsx

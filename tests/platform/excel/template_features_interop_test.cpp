// A template LibreOffice made with what designers add (a link and a comment on the name, a
// picture in the header, grouped day rows with a rule and a validation on their hours, a
// protected sheet, filter buttons), driven as the engines drive a template (the sheet copied,
// day rows inserted as copies, the block pasted 50 times) and saved: xlrd and LibreOffice
// find each feature in every block, at the block's own cells.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/constants.h"
#include "platform/excel/workbooks.h"
#include "platform/excel/worksheet.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/support/test_paths.h"

namespace kq::excel {
namespace {

namespace fs = std::filesystem;
using xls::testing::kPython;
using xls::testing::Quote;
using xls::testing::RunCommand;

// Counts the pasted blocks only. With the original at the top the report has 51.
constexpr int kBlocks = 50;
// The template has two day rows, 2 and 3, and the setup inserts two more, which makes 1 + 4 + 1.
constexpr int kBlockRows = 6;  // name, four day rows, total

std::string Fixture(const std::string& name) {
  return kq::test::SourceDir() + "/tests/platform/excel/fixtures/" + name;
}

// The probe's lines of one kind, by sheet: "link", "note", "cf", "dv", "picture", "row", ...
using Lines = std::map<std::string, std::multiset<std::string>>;
// Runs the probe script on the file and keeps the lines of the wanted kind. A line holds sheet,
// kind and details, separated by tabs: R, row, 8, 1 puts the entry "8, tab, 1" under R. The
// multiset keeps repeated lines, so a feature written twice doesn't compare equal to one written
// once.
Lines Probe(const fs::path& file, const std::string& kind) {
  auto run = RunCommand(std::string(kPython) + " " + Quote(Fixture("features_probe.py")) + " " +
                        Quote(file.string()));
  // Doesn't end the function: whatever was printed is still parsed, and the output is shown with
  // the failure.
  EXPECT_EQ(run.status, 0) << run.output;
  Lines out;
  std::stringstream s(run.output);
  for (std::string line; std::getline(s, line);) {
    // b is npos when nothing follows the kind. The substr below then runs to the end of the line,
    // and an empty string is stored as the details.
    size_t a = line.find('\t'), b = line.find('\t', a + 1);
    if (a == std::string::npos || line.substr(a + 1, b - a - 1) != kind) continue;
    out[line.substr(0, a)].insert(b == std::string::npos ? "" : line.substr(b + 1));
  }
  return out;
}

// The files are made once for the whole suite and the tests only probe them, so the tests don't
// depend on their order.
class TemplateFeatures : public ::testing::Test {
 protected:
  // Has the template made, drives it into ours.xls and converts both files to xlsx. Problems are
  // noted in missing_ or log_ rather than asserted here; SetUp then skips or fails each test with
  // that text.
  static void SetUpTestSuite() {
    dir_ = xls::testing::TempFolder("template_features");
    // Both Python modules and the soffice command have to be there, as && gives a nonzero status
    // if either check fails.
    auto tools = RunCommand(std::string(kPython) + " -c 'import uno, xlrd' && command -v soffice");
    if (tools.status != 0) {
      missing_ = "python3-uno, python3-xlrd (/usr/bin/python3) or soffice is missing: " + tools.output;
      return;
    }
    auto made = RunCommand(std::string(kPython) + " " + Quote(Fixture("lo_features.py")) + " " +
                           Quote((dir_ / "lo.xls").string()));
    log_ = made.output;
    // Without the template no ours.xlsx comes about, and SetUp reports log_ as the reason.
    if (made.status != 0 || !fs::exists(dir_ / "lo.xls")) return;
    EmptyClipboard();
    Ref<Application> app = Application::Create();
    {
      Workbook book = app->Workbooks().Open((dir_ / "lo.xls").string());
      Worksheet tpl = book.Worksheets(Variant("T"));
      // Read straight after opening, so the list tells what reading the file left out. The filter
      // and picture tests check it.
      dropped_ = book.Model().droppedOnOpen;
      // The copy goes before the template and becomes the active sheet. T itself stays as it was
      // opened, so the tests can compare it with the changed R.
      tpl.Copy(tpl);
      Worksheet report = book.ActiveSheet();
      report.SetName("R");
      // Two more day rows, copies of the last one, as the day expansion inserts them.
      for (int day = 0; day < 2; ++day) {
        // Row 3 is the template's last day row. Each insertion at row 4 pushes the total down by
        // one, from 4 to 5 to 6, leaving the day rows at 2 to 5.
        report.Rows(3).Copy();
        report.Rows(4).Insert(Variant(xlShiftDown));
      }
      EmptyClipboard();
      // Each block pasted below with its rows' groups, measured once as the engine measures
      // the heights it gives them.
      std::vector<int> levels;
      // Row r is stored at levels[r - 1]. The levels are read before any pasting, from the
      // finished first block.
      for (int r = 1; r <= kBlockRows; ++r) levels.push_back(report.Rows(r).OutlineLevel().ToInt32());
      for (int b = 1; b <= kBlocks; ++b) {
        // The first pasted block starts at row 7 and the fiftieth at row 301.
        const int top = 1 + b * kBlockRows;
        // The range covers columns A to E and not whole rows, so the groups of the rows are set
        // separately after the paste.
        report.Range("A1:E" + std::to_string(kBlockRows)).Copy();
        report.Paste(report.Range("A" + std::to_string(top)));
        for (int r = 0; r < kBlockRows; ++r)
          if (levels[r] > 1) report.Rows(top + r).SetOutlineLevel(levels[r]);
      }
      EmptyClipboard();
      book.SaveAs((dir_ / "ours.xls").string());
    }
    // The inner scope has ended by now, so the workbook and sheet handles are gone before the
    // application quits.
    app->Quit();
    // lo.xlsx shows how LibreOffice reads its own template and ours.xlsx how it reads the saved
    // report, which lets tests compare the two.
    log_ += xls::testing::SofficeConvert({(dir_ / "lo.xls").string(), (dir_ / "ours.xls").string()},
                                         "xlsx", dir_)
                .output;
  }

  void SetUp() override {
    // Missing tools skip the test, while a missing result file below fails it.
    if (!missing_.empty()) GTEST_SKIP() << missing_;
    ASSERT_TRUE(fs::exists(dir_ / "ours.xlsx")) << log_;
  }

  // The top row of each block of the report sheet R, 1-based.
  static std::vector<int> BlockTops() {
    std::vector<int> tops;
    // b starts at 0 to take in the original block, giving 51 tops: 1, 7, 13 and so on to 301.
    for (int b = 0; b <= kBlocks; ++b) tops.push_back(1 + b * kBlockRows);
    return tops;
  }

  static fs::path dir_;
  static std::string missing_, log_;
  static std::vector<std::string> dropped_;
};

fs::path TemplateFeatures::dir_;
std::string TemplateFeatures::missing_, TemplateFeatures::log_;
std::vector<std::string> TemplateFeatures::dropped_;

TEST_F(TemplateFeatures, LinksAreOnEveryBlocksNameForXlrdAndLibreOffice) {
  // The xls is probed as it was saved, the xlsx as LibreOffice understood it, so both readers have
  // to agree.
  for (const fs::path& file : {dir_ / "ours.xls", dir_ / "ours.xlsx"}) {
    SCOPED_TRACE(file.filename().string());
    Lines links = Probe(file, "link");
    std::multiset<std::string> expected;
    for (int top : BlockTops()) expected.insert("A" + std::to_string(top) + "\thttps://example.com/help\t");
    // Comparing whole multisets also catches a link too many, such as one left on a wrong row or
    // doubled by a paste.
    EXPECT_EQ(links["R"], expected);
    EXPECT_EQ(links["T"], (std::multiset<std::string>{"A1\thttps://example.com/help\t"}));
  }
}

TEST_F(TemplateFeatures, EveryBlocksDayRowsAreGrouped) {
  for (const fs::path& file : {dir_ / "ours.xls", dir_ / "ours.xlsx"}) {
    SCOPED_TRACE(file.filename().string());
    Lines rows = Probe(file, "row");
    std::multiset<std::string> expected;
    // For the block at row 7 these are rows 8 to 11. The file counts an ungrouped row as 0, so the
    // level that OutlineLevel() gives as 2 is expected as 1.
    for (int top : BlockTops())
      for (int day = 1; day <= 4; ++day) expected.insert(std::to_string(top + day) + "\t1");
    EXPECT_EQ(rows["R"], expected);
    EXPECT_EQ(rows["T"], (std::multiset<std::string>{"2\t1", "3\t1"}));
  }
}

// The hours of each block's day rows, C of the block's rows 2 to 5, in one rule.
std::multiset<std::string> HoursOfEveryBlock(const std::vector<int>& tops, const std::string& rest) {
  // The block at row 7 has its hours in C8:C11.
  std::multiset<std::string> expected;
  for (int top : tops)
    expected.insert("C" + std::to_string(top + 1) + ":C" + std::to_string(top + 4) + "\t" + rest);
  return expected;
}

TEST_F(TemplateFeatures, ValidationIsOnEveryBlocksHours) {
  Lines dv = Probe(dir_ / "ours.xlsx", "dv");
  EXPECT_EQ(dv["R"], HoursOfEveryBlock(BlockTops(), "whole\t0\t24"));
  EXPECT_EQ(dv["T"], (std::multiset<std::string>{"C2:C3\twhole\t0\t24"}));
  // Guards against an expectation above that matches our output but not what the template really
  // held.
  EXPECT_EQ(dv["T"], Probe(dir_ / "lo.xlsx", "dv")["T"]) << "as LibreOffice's own file has it";
}

TEST_F(TemplateFeatures, TheRuleOnTheHoursLooksAtEachBlocksOwnCells) {
  Lines cf = Probe(dir_ / "ours.xlsx", "cf");
  // The formula stays as written for C2 because its references are relative: for C8, six rows
  // down, it compares C8 with B8.
  EXPECT_EQ(cf["R"], HoursOfEveryBlock(BlockTops(), "expression\tC2>B2"))
      << "one rule written for its first cell C2 holds for each block's C and B";
  EXPECT_EQ(cf["T"], Probe(dir_ / "lo.xlsx", "cf")["T"]);
  EXPECT_EQ(cf["T"], (std::multiset<std::string>{"C2:C3\texpression\tC2>B2"}));
}

TEST_F(TemplateFeatures, FilterButtonsStayOnTheirTable) {
  // Makes sure that the template has the filter at all before our file is judged by it.
  EXPECT_EQ(Probe(dir_ / "lo.xlsx", "filter")["F"], (std::multiset<std::string>{"A1:C5"}));
  Lines filters = Probe(dir_ / "ours.xlsx", "filter");
  EXPECT_EQ(filters["F"], (std::multiset<std::string>{"A1:C5"}));
  // R is a copy of T, so the filter on F must not turn up there.
  EXPECT_TRUE(filters["R"].empty());
  for (const std::string& d : dropped_) EXPECT_EQ(d.find("filter"), std::string::npos) << d;
}

TEST_F(TemplateFeatures, EveryBlockHasTheCommentOnItsName) {
  for (const fs::path& file : {dir_ / "ours.xls", dir_ / "ours.xlsx"}) {
    SCOPED_TRACE(file.filename().string());
    Lines notes = Probe(file, "note");
    std::multiset<std::string> expected;
    for (int top : BlockTops()) expected.insert("A" + std::to_string(top) + "\tthe employee's name");
    EXPECT_EQ(notes["R"], expected);
    EXPECT_EQ(notes["T"], (std::multiset<std::string>{"A1\tthe employee's name"}));
  }
}

TEST_F(TemplateFeatures, EveryBlockHasTheLogoInItsHeader) {
  EXPECT_EQ(Probe(dir_ / "lo.xlsx", "picture")["T"], (std::multiset<std::string>{"D1"}));
  Lines pictures = Probe(dir_ / "ours.xlsx", "picture");
  std::multiset<std::string> expected;
  for (int top : BlockTops()) expected.insert("D" + std::to_string(top));
  EXPECT_EQ(pictures["R"], expected);
  EXPECT_EQ(pictures["T"], (std::multiset<std::string>{"D1"}));
  // Fails for whatever was dropped on opening, not just for pictures.
  for (const std::string& d : dropped_) ADD_FAILURE() << "dropped: " << d;
}

TEST_F(TemplateFeatures, TheProtectedSheetKeepsItsPassword) {
  Lines theirs = Probe(dir_ / "lo.xlsx", "protect");
  // With no entry on either side the comparison below would pass without any protection, so one
  // must exist here.
  ASSERT_EQ(theirs["P"].size(), 1u) << "LibreOffice's own file";
  EXPECT_EQ(Probe(dir_ / "ours.xlsx", "protect")["P"], theirs["P"]);
  EXPECT_EQ(Probe(dir_ / "ours.xlsx", "protect")["P"], (std::multiset<std::string>{"true\tcc1a"}));
  // Protection belongs to P alone; copying T in the same workbook must not spread it.
  EXPECT_TRUE(Probe(dir_ / "ours.xlsx", "protect")["R"].empty());
}

// xlwt writes groups and protection: its template driven the same way keeps both.
TEST(TemplateFeaturesXlwt, GroupsFollowEveryBlockAndProtectionStays) {
  const fs::path dir = xls::testing::TempFolder("template_features_xlwt");
  auto tools = RunCommand(std::string(kPython) + " -c 'import xlwt, xlrd' && command -v soffice");
  if (tools.status != 0) GTEST_SKIP() << "python3-xlwt, python3-xlrd or soffice is missing: " << tools.output;
  auto made = RunCommand(std::string(kPython) + " " + Quote(Fixture("xlwt_features.py")) + " " +
                         Quote((dir / "xlwt.xls").string()));
  // Here the script's failure ends the test at once, as this runs in the test body and not in a
  // suite setup.
  ASSERT_EQ(made.status, 0) << made.output;
  EmptyClipboard();
  Ref<Application> app = Application::Create();
  {
    Workbook book = app->Workbooks().Open((dir / "xlwt.xls").string());
    Worksheet tpl = book.Worksheets(Variant("T"));
    // Checked before anything is changed, so a failure here points at reading the file rather than
    // at saving it.
    EXPECT_TRUE(book.Worksheets(Variant("P")).Model().protection.enabled);
    tpl.Copy(tpl);
    Worksheet report = book.ActiveSheet();
    report.SetName("R");
    std::vector<int> levels;
    for (int r = 1; r <= 4; ++r) levels.push_back(report.Rows(r).OutlineLevel().ToInt32());
    // The block is four rows, with the middle two grouped; 1 stands for no group.
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 2, 1}));
    for (int b = 1; b <= kBlocks; ++b) {
      report.Range("A1:D4").Copy();
      // No rows are inserted in this template, so blocks are 4 rows apart: the first paste goes to
      // row 5, the last to row 201.
      report.Paste(report.Range("A" + std::to_string(1 + 4 * b)));
      for (int r = 0; r < 4; ++r)
        if (levels[r] > 1) report.Rows(1 + 4 * b + r).SetOutlineLevel(levels[r]);
    }
    EmptyClipboard();
    book.SaveAs((dir / "ours.xls").string());
  }
  app->Quit();
  auto converted = xls::testing::SofficeConvert({(dir / "ours.xls").string()}, "xlsx", dir);
  ASSERT_TRUE(fs::exists(dir / "ours.xlsx")) << converted.output;
  std::multiset<std::string> expected;
  // Rows 2 and 3 of the 51 blocks, from 2 and 3 up to 202 and 203.
  for (int b = 0; b <= kBlocks; ++b)
    for (int r : {2, 3}) expected.insert(std::to_string(4 * b + r) + "\t1");
  EXPECT_EQ(Probe(dir / "ours.xls", "row")["R"], expected);
  EXPECT_EQ(Probe(dir / "ours.xlsx", "row")["R"], expected);
  EXPECT_EQ(Probe(dir / "ours.xlsx", "protect")["P"], (std::multiset<std::string>{"true\tcc1a"}));
}

}  // namespace
}  // namespace kq::excel

// kqcheck on the sample templates, on one template per mistake made from them, through its
// program's exit statuses, and over the shared corpus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/db/demo_generator.h"
#include "host/kqcheck/captions.h"
#include "host/kqcheck/template_check.h"
#include "host/templates/sample_templates.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "platform/xls/codec.h"
#include "platform/xlsx/codec.h"
#include "tests/module/fake_host.h"
#include "tests/support/test_paths.h"

namespace kq::host {
namespace {

namespace fs = std::filesystem;
using workbook::CellValue;

// This has to be the file name that WriteSampleTemplates gives the monthly sample, since one test
// below builds the path Model/ plus this name by hand.
const std::string kMonthly = "考勤月报表.xls";

// Returns an empty string both for a cell that does not exist and for one that holds something
// other than text. A numeric cell can therefore never be taken for a mark or a field.
std::string Text(const workbook::Worksheet& s, int row, int column) {
  const workbook::Cell* cell = s.FindCell(row, column);
  if (!cell) return {};
  const std::string* text = std::get_if<std::string>(&cell->value);
  return text ? *text : std::string();
}

// The first row of column 1 holding `text`, or 0.
int RowOf(const workbook::Worksheet& s, const std::string& text) {
  // Rows count from 1, so 0 is free to mean "not found". The search ends at row 255, the same
  // limit that the expected range A1:A255 shows for a missing end mark.
  for (int row = 1; row <= 255; ++row)
    if (Text(s, row, 1) == text) return row;
  return 0;
}

void Put(workbook::Worksheet& s, int row, int column, const std::string& text) {
  s.SetValue(row, column, CellValue(text));
}
// Sets an empty value, after which Text returns an empty string for the cell, so a mark or field
// cleared this way is gone for the searches here.
void Clear(workbook::Worksheet& s, int row, int column) { s.SetValue(row, column, CellValue()); }

class TemplateCheckTest : public ::testing::Test {
 protected:
  // Each test gets a folder of its own with a database and a Model folder of fresh samples, so
  // whatever a test writes there cannot reach another one. The log of the sample writer is not
  // looked at.
  void SetUp() override {
    database = folder.path + "/host.db";
    GenerateDemoDatabase(database, DemoOptions{});
    std::ostringstream log;
    fs::create_directories(folder.path + "/Model");
    WriteSampleTemplates(folder.path + "/Model", log);
  }

  // Finds a sample by the table it reports on. If there is none, the test is marked as failed but
  // goes on with an empty path, since a function that returns a value cannot use the fatal
  // assertions.
  std::string Sample(const std::string& table) const {
    for (const SampleTemplate& t : SampleTemplates())
      if (t.table == table) return folder.path + "/Model/" + t.fileName;
    ADD_FAILURE() << "no sample for " << table;
    return {};
  }

  CheckReport Check(TemplateDialect dialect, const std::string& path,
                    const std::string& table = "") const {
    CheckOptions options;
    options.dialect = dialect;
    options.templatePath = path;
    options.databasePath = database;
    options.table = table;
    // The edition is fixed because the samples and the expected messages use simplified captions.
    // January 2024 is fixed as well: it has 31 days, and the findings test looks for the range
    // '2024-01-01' to '2024-01-31' in the query.
    options.edition = ui::Edition::Simplified;
    options.sampleYear = 2024;
    options.sampleMonth = 1;
    return Check(options);
  }
  // Passes the options on unchanged, for a test that has to set the paths itself, such as the one
  // with a missing database.
  static CheckReport Check(const CheckOptions& options) { return CheckTemplate(options); }

  // A copy of a sample with its template sheet edited.
  std::string Edited(const std::string& sample, const std::string& name,
                     const std::function<void(workbook::Worksheet&)>& edit) const {
    // The edit is made on the loaded workbook and saved under another name, so the sample on disk
    // stays intact and can serve for the next edit. The active sheet is taken as the template
    // sheet. A second call with the same name would overwrite the first copy.
    auto book = xls::LoadWorkbook(sample);
    edit(book->Sheet(static_cast<size_t>(book->activeSheet)));
    const std::string path = folder.path + "/" + name + ".xls";
    xls::SaveWorkbook(*book, path);
    return path;
  }

  testing::TempFolder folder;
  std::string database;
};

// Returns everything that PrintReport writes, not just the problems: the marks found, the column
// list and the query as well. Tests use it both to look for findings and as the message of a
// failed expectation.
std::string Problems(const CheckReport& report) {
  std::ostringstream out;
  PrintReport(report, out);
  return out.str();
}

TEST_F(TemplateCheckTest, SamplesHaveNoProblem) {
  const struct {
    TemplateDialect dialect;
    std::string table;
  } samples[] = {{TemplateDialect::Monthly, "AttenResult"},
                 {TemplateDialect::Summary, "AttenSum"},
                 {TemplateDialect::Summary, "WageDetail"}};
  // A clean report has to show its work too: the column list and the query are printed along with
  // the line that no problem was found.
  for (const auto& s : samples) {
    const CheckReport report = Check(s.dialect, Sample(s.table), s.table);
    EXPECT_TRUE(report.problems.empty()) << s.table << "\n" << Problems(report);
    const std::string out = Problems(report);
    EXPECT_NE(out.find("column list: "), std::string::npos) << out;
    EXPECT_NE(out.find("query: select "), std::string::npos) << out;
    EXPECT_NE(out.find("no problem found"), std::string::npos) << out;
  }
}

// A template saved as .xlsx is checked as its .xls original is, finding for finding.
TEST_F(TemplateCheckTest, AnXlsxTemplateGivesTheSameFindings) {
  const struct {
    TemplateDialect dialect;
    std::string table;
  } samples[] = {{TemplateDialect::Monthly, "AttenResult"}, {TemplateDialect::Summary, "WageDetail"}};
  // The findings but for the file's name.
  auto findings = [](const CheckReport& report, const std::string& path) {
    std::string text = Problems(report);
    // Each pass replaces one occurrence of the path. The loop ends because the replacement FILE
    // does not contain the path, so no pass creates a new match.
    for (size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), "FILE");
    return text;
  };
  for (const auto& s : samples) {
    const std::string xlsx = folder.path + "/" + s.table + ".xlsx";
    // The .xlsx is written from the loaded .xls and not built separately, so any difference
    // between the two reports comes from saving or loading the other format.
    xlsx::SaveWorkbook(*xls::LoadWorkbook(Sample(s.table)), xlsx);
    const std::string before = findings(Check(s.dialect, Sample(s.table), s.table), Sample(s.table));
    const std::string after = findings(Check(s.dialect, xlsx, s.table), xlsx);
    EXPECT_EQ(after, before) << s.table;
    EXPECT_NE(after.find("no problem found"), std::string::npos) << after;
  }
  // A mistake in it is named as in the .xls.
  const std::string broken = Edited(Sample("AttenResult"), "broken", [](workbook::Worksheet& s) {
    Clear(s, RowOf(s, "行基准点"), 1);
  });
  const std::string brokenXlsx = folder.path + "/broken.xlsx";
  xlsx::SaveWorkbook(*xls::LoadWorkbook(broken), brokenXlsx);
  const CheckReport report = Check(TemplateDialect::Monthly, brokenXlsx, "AttenResult");
  // Makes sure that the comparison below is between two reports with a problem. Two clean reports
  // would also be equal, and would prove nothing about how mistakes are named.
  EXPECT_FALSE(report.problems.empty());
  EXPECT_EQ(findings(report, brokenXlsx), findings(Check(TemplateDialect::Monthly, broken, "AttenResult"), broken));
}

TEST_F(TemplateCheckTest, MonthlySampleFindingsNameMarksFieldsAndSums) {
  const std::string out = Problems(Check(TemplateDialect::Monthly, Sample("AttenResult")));
  // Each piece stands for one kind of finding. The one for B4 shows the translation from template
  // to query: the caption 上班1 becomes the field OnDuty1, and the column gets an alias.
  for (const char* piece : {"row end mark: A", "column end mark: ", "base row ", "options: ",
                            ": caption 工号, column EmpID", "the month cell", "month cell ", "column list: EmpID,",
                            "B4 [上班1]: [OnDuty1] AS C", "between '2024-01-01' and '2024-01-31'"})
    EXPECT_NE(out.find(piece), std::string::npos) << piece << "\n" << out;
}

// One way to spoil a sample and the problem it must cause. The name also becomes the file name of
// the edited copy, and text is a part of the expected message, not the whole of it.
struct Mistake {
  const char* name;
  TemplateDialect dialect;
  const char* table;
  std::function<void(workbook::Worksheet&)> edit;
  std::function<std::string(const workbook::Worksheet&)> cell;  // of the sample, before the edit
  const char* text;
};

// These helpers search for the marks anew on each call and return 0 once a mark has been cleared.
// An edit that still needs a position after clearing must therefore store it first.
int BaseRow(const workbook::Worksheet& s) { return RowOf(s, "行基准点"); }
int EndRow(const workbook::Worksheet& s) { return RowOf(s, "结束"); }
// The column end mark is looked for in row 1, whereas the base mark and the row end mark are
// looked for in column A.
int EndColumn(const workbook::Worksheet& s) {
  for (int c = 1; c <= 255; ++c)
    if (Text(s, 1, c) == "结束") return c;
  return 0;
}
// The first cell of `row` whose text holds `piece`, as a column number.
int ColumnHolding(const workbook::Worksheet& s, int row, const std::string& piece) {
  for (int c = 1; c <= 255; ++c)
    if (Text(s, row, c).find(piece) != std::string::npos) return c;
  return 0;
}
// Builds the column letters from the right, without a digit for zero, hence the c - 1. Column 75:
// 74 % 26 = 22 gives W, then 74 / 26 = 2 gives B, so BW. Column 255 gives IU in the same way, the
// end of the range searched for the column end mark.
std::string At(int row, int column) {
  std::string letters;
  for (int c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

// The table behind EachMistakeIsNamedWithItsCell. A new case needs an edit, the cell as worked out
// on the unedited sample, and a part of the message specific enough not to match another problem
// at that cell.
const std::vector<Mistake>& Mistakes() {
  // Some messages contain fixed cells, which tie them to the layout of the samples. The base mark
  // is in row 4 of the monthly sample, so BaseRow - 1 is B3; in the summary sample it is in row 3,
  // so BaseRow + 1 is B4. Moving a mark in a sample means changing these texts.
  static const std::vector<Mistake> cases = {
      {"no_row_end_mark", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { Clear(s, EndRow(s), 1); },
       [](const workbook::Worksheet&) { return std::string("A1:A255"); }, "模版没有行结束标志"},
      {"no_column_end_mark", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { Clear(s, 1, EndColumn(s)); },
       [](const workbook::Worksheet&) { return std::string("A1:IU1"); }, "模版没有列结束标志"},
      {"no_fields", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) {
         // Both limits are searched again on each pass. That works because the end marks contain
         // no [ and so are never cleared by the loop. The expected range is the whole block
         // without the row and the column of the marks.
         for (int r = 1; r < EndRow(s); ++r)
           for (int c = 1; c < EndColumn(s); ++c)
             if (Text(s, r, c).find('[') != std::string::npos) Clear(s, r, c);
       },
       [](const workbook::Worksheet& s) { return "A1:" + At(EndRow(s) - 1, EndColumn(s) - 1); },
       "模版没有可用的字段"},
      {"base_mark_below_row_end", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) {
         // The old row is stored before the second mark is written and cleared last, so the mark
         // ends up moved and not doubled. The new one stands eight rows below the row end mark,
         // outside the block.
         const int base = BaseRow(s);
         Put(s, EndRow(s) + 8, 1, "行基准点");
         Clear(s, base, 1);
       },
       [](const workbook::Worksheet& s) { return At(EndRow(s) + 8, 1); },
       "below the row end mark"},
      {"unknown_caption_in_day_expression", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s), 8, "[无此字段]*60"); },
       [](const workbook::Worksheet& s) { return At(BaseRow(s), 8); }, "caption 无此字段"},
      {"misspelt_caption_gets_the_nearest", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s), 8, "[加班时]*60"); },
       [](const workbook::Worksheet& s) { return At(BaseRow(s), 8); },
       "the query will fail (did you mean 加班工时?)"},
      {"block_wider_than_70_columns", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) {
         // The old mark is cleared first, since the search takes the first one in row 1. With the
         // mark in column 75, which is BW, the block has 74 columns, more than the 70 allowed.
         Clear(s, 1, EndColumn(s));
         Put(s, 1, 75, "结束");
       },
       [](const workbook::Worksheet&) { return std::string("BW1"); }, "74 columns wide"},
      {"sum_cell_below_base_row", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s) + 3, 3, "{H}"); },
       [](const workbook::Worksheet& s) { return At(BaseRow(s) + 3, 3); },
       "at or below the base row"},
      {"sum_of_a_column_past_iv", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s) - 1, 2, "{IW}"); },
       [](const workbook::Worksheet& s) { return At(BaseRow(s) - 1, 2); },
       "the sum cell {IW} at B3 names no column of the sheet"},
      {"sum_of_a_word", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s) - 1, 2, "{出勤}"); },
       [](const workbook::Worksheet& s) { return At(BaseRow(s) - 1, 2); },
       "the sum cell {出勤} at B3 names no column"},
      {"summary_sum_of_zzz", TemplateDialect::Summary, "AttenSum",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s) + 1, 2, "{ZZZ}"); },
       [](const workbook::Worksheet& s) { return At(BaseRow(s) + 1, 2); },
       "the sum cell {ZZZ} at B4 names no column"},
      {"summary_sum_with_blanks", TemplateDialect::Summary, "AttenSum",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s) + 1, 2, "{ H }"); },
       [](const workbook::Worksheet& s) { return At(BaseRow(s) + 1, 2); },
       "the sum cell { H } at B4 names no column"},
      {"punch_columns_after_threshold", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { s.SetValue(BaseRow(s) + 3, 1, CellValue(2.0)); },
       [](const workbook::Worksheet& s) { return At(BaseRow(s), 5); },
       "punch column E is day column 4, after the totals threshold 2"},
      {"no_employee_number", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) {
         // The header is every row above the base row. At most one cell per row is cleared, the
         // first that holds the field; ColumnHolding returns 0 for a row without it, which skips
         // the row.
         for (int r = 1; r < BaseRow(s); ++r)
           if (int c = ColumnHolding(s, r, "[工号]")) Clear(s, r, c);
       },
       [](const workbook::Worksheet& s) { return "A1:" + At(BaseRow(s) - 1, EndColumn(s) - 1); },
       "no header field for EmpID"},
      {"query_fails", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s), 8, "[出勤工时]*"); },
       [](const workbook::Worksheet&) { return std::string("query"); }, "the query fails on"},
      {"threshold_not_a_number", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s) + 3, 1, "七"); },
       [](const workbook::Worksheet& s) { return At(BaseRow(s) + 3, 1); },
       "the totals threshold is not a whole number: 13:"},
      // The checks an export makes before its query, shared with the engines.
      {"subquery_in_day_expression", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) {
         // The expression would be valid SQL and could read a table that the report has nothing to
         // do with. It has to be refused for its text, before any query runs, and the message
         // names the word SELECT.
         Put(s, BaseRow(s), 8, "[姓名]||(SELECT group_concat(UserName) FROM HostUser)");
       },
       [](const workbook::Worksheet& s) { return At(BaseRow(s), 8); }, "holds SELECT"},
      {"comment_in_day_expression", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s), 8, "[加班工时] -- rest"); },
       [](const workbook::Worksheet& s) { return At(BaseRow(s), 8); }, "holds --"},
      {"sum_cell_past_column_iv", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { Put(s, 2, 9, "{IW}"); },
       [](const workbook::Worksheet&) { return std::string("I2"); }, "names no column"},
      {"sum_cell_of_signs", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) { Put(s, 2, 9, "{$$}"); },
       [](const workbook::Worksheet&) { return std::string("I2"); }, "names no column"},
      {"block_too_tall_for_31_days", TemplateDialect::Monthly, "AttenResult",
       [](workbook::Worksheet& s) {
         // The end mark moves down to row 240. The block itself still lies on the sheet, but
         // repeated for up to 31 days it would reach past row 255, which is what the message
         // reports at the new mark.
         const int end = EndRow(s);
         Clear(s, end, 1);
         Put(s, 240, 1, "结束");
       },
       [](const workbook::Worksheet&) { return std::string("A240"); }, "stands below row 255"},
      {"summary_statement_separator", TemplateDialect::Summary, "AttenSum",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s), 3, "[出勤工时]; DROP TABLE x"); },
       [](const workbook::Worksheet& s) { return At(BaseRow(s), 3); }, "holds ;"},
      {"summary_no_base_mark", TemplateDialect::Summary, "AttenSum",
       [](workbook::Worksheet& s) { Clear(s, BaseRow(s), 1); },
       [](const workbook::Worksheet& s) { return "A1:A" + std::to_string(EndRow(s) - 1); },
       "no base-point mark 行基准点"},
      {"summary_no_row_end_mark", TemplateDialect::Summary, "AttenSum",
       [](workbook::Worksheet& s) { Clear(s, EndRow(s), 1); },
       [](const workbook::Worksheet&) { return std::string("A1:A255"); }, "模版没有行结束标志"},
      {"summary_unknown_caption", TemplateDialect::Summary, "WageDetail",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s), 3, "[无此字段]+1"); },
       [](const workbook::Worksheet& s) { return At(BaseRow(s), 3); }, "caption 无此字段"},
      {"summary_query_fails", TemplateDialect::Summary, "AttenSum",
       [](workbook::Worksheet& s) { Put(s, BaseRow(s), 3, "[出勤工时]*)"); },
       [](const workbook::Worksheet&) { return std::string("query"); }, "the query fails on"},
  };
  return cases;
}

TEST_F(TemplateCheckTest, EachMistakeIsNamedWithItsCell) {
  for (const Mistake& m : Mistakes()) {
    SCOPED_TRACE(m.name);
    const std::string sample = Sample(m.table);
    // The expected cell is worked out on a freshly loaded sample, not on the edited copy, because
    // many edits remove the very mark that the position is derived from.
    auto book = xls::LoadWorkbook(sample);
    const std::string cell = m.cell(book->Sheet(static_cast<size_t>(book->activeSheet)));
    const CheckReport report = Check(m.dialect, Edited(sample, m.name, m.edit), m.table);
    bool named = false;
    // One problem must match in both cell and text. Further problems are allowed, since a single
    // mistake can lead to others.
    for (const TemplateProblem& p : report.problems)
      if (p.cell == cell && p.text.find(m.text) != std::string::npos) named = true;
    EXPECT_TRUE(named) << "expected " << cell << ": " << m.text << "\n" << Problems(report);
  }
}

// A sheet beside the template sheet that holds a name the export gives its own sheets: the
// export fails when it names them, and the checker names that sheet.
TEST_F(TemplateCheckTest, ASheetInTheWayOfTheReportsSheetsIsNamed) {
  const struct {
    TemplateDialect dialect;
    const char* table;
    const char* other;
  } cases[] = {{TemplateDialect::Monthly, "AttenResult", "模版"},
               {TemplateDialect::Monthly, "AttenResult", "考勤月报表"},
               {TemplateDialect::Summary, "AttenSum", "模版"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.other);
    auto book = xls::LoadWorkbook(Sample(c.table));
    // The reference is used before AddSheet and not after it, so nothing depends on whether adding
    // a sheet moves the existing ones.
    workbook::Worksheet& sheet = book->Sheet(static_cast<size_t>(book->activeSheet));
    // The template sheet itself may carry the report's name: it is renamed first.
    if (sheet.name() == c.other) sheet.SetName("模板页");
    book->AddSheet(c.other);
    const std::string path = folder.path + "/in_the_way.xls";
    xls::SaveWorkbook(*book, path);
    const CheckReport report = Check(c.dialect, path, c.table);
    bool named = false;
    // A problem with a whole sheet has no cell address; the cell field then holds the word sheet
    // and the sheet's name.
    for (const TemplateProblem& p : report.problems)
      if (p.cell == std::string("sheet ") + c.other) named = true;
    EXPECT_TRUE(named) << Problems(report);
  }
}

// Without a base row every placeholder of a monthly template reads as a day column; the
// missing mark is the one mistake, named once, not one problem per placeholder.
TEST_F(TemplateCheckTest, MissingMonthlyBaseMarkIsTheOnlyProblem) {
  const std::string sample = Sample("AttenResult");
  const std::vector<std::pair<std::string, std::function<void(workbook::Worksheet&)>>> edits = {
      {"no_base_mark", [](workbook::Worksheet& s) { Clear(s, BaseRow(s), 1); }},
      {"base_mark_far_below",
       [](workbook::Worksheet& s) {
         // The same move as in the table of mistakes. Here the point is the number of problems: a
         // mark outside the block must count as missing, without a complaint for each placeholder.
         const int base = BaseRow(s);
         Put(s, EndRow(s) + 8, 1, "行基准点");
         Clear(s, base, 1);
       }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    const CheckReport report = Check(TemplateDialect::Monthly, Edited(sample, name, edit));
    // An assertion, because the next line reads the first problem and the vector could be empty.
    ASSERT_EQ(report.problems.size(), 1u) << Problems(report);
    EXPECT_NE(report.problems[0].text.find("base-point mark 行基准点"), std::string::npos)
        << Problems(report);
  }
}

// A template written by another program with a protected sheet: every export would stop at
// its first write, and the check says so as its only problem.
TEST_F(TemplateCheckTest, AProtectedTemplateSheetIsAProblem) {
  // The command fails both when the interpreter is missing and when the module cannot be imported.
  // In either case the test is skipped, as there is then no way to write the file.
  if (std::system("/usr/bin/python3 -c 'import xlwt' 2>/dev/null") != 0)
    GTEST_SKIP() << "Debian's python3-xlwt is not installed";
  const std::string path = folder.path + "/protected.xls";
  const std::string script = folder.path + "/protected.py";
  // xlwt counts rows and columns from 0: (3, 0) is A4, the base mark, (0, 3) is D1, the column end
  // mark, and (7, 0) is A8, the row end mark. The number 1 in (6, 0) is A7, three rows below the
  // base row, where the totals threshold stands.
  std::ofstream(script) << R"(import sys, xlwt
book = xlwt.Workbook(encoding='utf-8')
s = book.add_sheet('考勤月报表')
cells = {(0, 3): '结束', (1, 1): '[工号]', (3, 0): '行基准点', (3, 1): '[上班1]',
         (3, 2): '[出勤工时]', (6, 0): 1, (7, 0): '结束'}
for (r, c), v in cells.items():
    s.write(r, c, v)
s.protect = True
book.save(sys.argv[1])
)";
  // Stops the test if the script fails, since the check would otherwise raise for a missing file
  // and hide the real cause.
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + path + "'").c_str()), 0);

  const CheckReport report = Check(TemplateDialect::Monthly, path);
  const std::string out = Problems(report);
  ASSERT_EQ(report.problems.size(), 1u) << out;
  EXPECT_NE(report.problems[0].text.find("is protected: an export stops with error 1004"),
            std::string::npos)
      << out;
  // The protection must not end the check early: the field in the header still has to appear among
  // the findings.
  EXPECT_NE(out.find("[工号]"), std::string::npos) << "the rest is checked as usual: " << out;
  EXPECT_EQ(out.find("not carried"), std::string::npos) << out;
}

// A title in two fonts is carried into the report: nothing to warn about.
TEST_F(TemplateCheckTest, RichTextIsNeitherAProblemNorLost) {
  const std::string path = Edited(Sample("AttenResult"), "rich_title", [](workbook::Worksheet& s) {
    workbook::Font red;
    red.colour = 10;
    // The second font starts at 15, counted in bytes: the five characters 考勤月报表 take three bytes
    // each in UTF-8, so the run begins at the bracket. The string has only nine characters, so a
    // count of characters could not reach 15.
    s.SetCell(1, 1, {std::string("考勤月报表（内部）"), s.StyleAt(1, 1), {{15, red}}});
  });
  const CheckReport report = Check(TemplateDialect::Monthly, path);
  const std::string out = Problems(report);
  EXPECT_TRUE(report.problems.empty()) << out;
  EXPECT_EQ(out.find("rich text"), std::string::npos) << out;
  EXPECT_EQ(out.find("not carried"), std::string::npos) << out;
}

TEST_F(TemplateCheckTest, TheTemplateIsNeverChanged) {
  const std::string path = Sample("AttenResult");
  auto bytes = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes(path);
  // The time is compared as well as the bytes, because a checker that saved the same content again
  // would pass the comparison of bytes.
  const auto stamp = fs::last_write_time(path);
  Check(TemplateDialect::Monthly, path);
  EXPECT_EQ(bytes(path), before);
  EXPECT_EQ(fs::last_write_time(path), stamp);
  // Counts the files in Model after the check. A temporary or lock file left beside the template
  // would raise the number above that of the samples.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path + "/Model"), {}),
            static_cast<long>(SampleTemplates().size()));
}

TEST_F(TemplateCheckTest, UnreadableFileOrDatabaseRaises) {
  const std::string junk = folder.path + "/junk.xls";
  std::ofstream(junk) << "not a workbook";
  EXPECT_THROW(Check(TemplateDialect::Monthly, junk), RuntimeError);
  // The template is a good one here, so the missing database is the only reason left for the
  // error. The other options keep their defaults.
  CheckOptions options;
  options.templatePath = Sample("AttenResult");
  options.databasePath = folder.path + "/none.db";
  EXPECT_THROW(Check(options), RuntimeError);
}

// The program: its exit statuses and its output.
int RunKqcheck(const std::string& arguments, const std::string& output) {
  // The time limit turns a hang into exit status 124, which no test accepts. Arguments go to the
  // shell as they are, so callers must put quotes around paths. Both output streams end up in one
  // file, which each run overwrites.
  const std::string command = "timeout 120 " + kq::test::BinDir() + "/kqcheck " + arguments +
                              " > '" + output + "' 2>&1";
  const int status = std::system(command.c_str());
  // The exit status is meaningful only if the command ended normally. Otherwise -1 is returned,
  // which cannot be confused with a status of the program.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(TemplateCheckTest, ProgramExitsZeroOneOrTwo) {
  const std::string out = folder.path + "/out.txt";
  const std::string db = " --db '" + database + "' --edition simplified";
  EXPECT_EQ(RunKqcheck("monthsheet '" + Sample("AttenResult") + "'" + db, out), 0) << Read(out);
  EXPECT_NE(Read(out).find("no problem found"), std::string::npos) << Read(out);
  EXPECT_EQ(RunKqcheck("tallysheet '" + Sample("WageDetail") + "' --table WageDetail" + db, out), 0)
      << Read(out);

  // Status 1 means that the template was checked and has problems. Status 2, in the calls further
  // down, means that no check took place: a file that is no workbook, a file that does not exist,
  // or a dialect that is not known.
  const std::string noRowEnd = Edited(Sample("AttenResult"), "no_end", [](workbook::Worksheet& s) {
    Clear(s, EndRow(s), 1);
  });
  EXPECT_EQ(RunKqcheck("monthsheet '" + noRowEnd + "'" + db, out), 1) << Read(out);
  EXPECT_NE(Read(out).find("A1:A255: 模版没有行结束标志"), std::string::npos) << Read(out);

  const std::string junk = folder.path + "/junk.xls";
  std::ofstream(junk) << "not a workbook";
  EXPECT_EQ(RunKqcheck("monthsheet '" + junk + "'" + db, out), 2) << Read(out);
  EXPECT_NE(Read(out).find("kqcheck: 1004: "), std::string::npos) << Read(out);
  EXPECT_EQ(RunKqcheck("monthsheet '" + folder.path + "/missing.xls'" + db, out), 2) << Read(out);
  EXPECT_EQ(RunKqcheck("weekly '" + Sample("AttenResult") + "'" + db, out), 2) << Read(out);
}

TEST_F(TemplateCheckTest, ProgramFindsTheDatabaseOfTheInstallationItRunsIn) {
  fs::create_directories(folder.path + "/system");
  // The program is started without --db and with the folder as its working directory. Its own
  // binary lies elsewhere, in BinDir, so it can find system/host.db only by starting from where it
  // runs.
  fs::copy_file(database, folder.path + "/system/host.db");
  const std::string out = folder.path + "/out.txt";
  const std::string command = "cd '" + folder.path + "' && " + kq::test::BinDir() +
                              "/kqcheck monthsheet Model/" + kMonthly +
                              " --edition simplified > out.txt 2>&1";
  // Calls the shell directly, because RunKqcheck puts the timeout and the program first and leaves
  // no room for a cd. The out.txt in the command is relative to the folder and so is the same file
  // as out.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << Read(out);
}

TEST(NearestCaptionsTest, SuggestsTheClosestCaptionsOnly) {
  const std::vector<FieldCaption> known = {{"OTHours", "加班工时", "float"},      {"WeekendOTHours", "周末加班工时", "float"},
                                           {"EmpID", "工号", "varchar"},          {"Employee", "姓名", "varchar"},
                                           {"LateMinutes", "迟到分钟", "int"},    {"EarlyMinutes", "早退分钟", "int"}};
  const struct {
    const char* caption;
    std::vector<std::string> nearest;
  } cases[] = {
      {"加班时", {"加班工时"}},              // one character left out
      {"工好", {"工号"}},                    // one changed
      {"加班工时间", {"加班工时"}},          // one added; 周末加班工时 is three edits away
      {"迟到分", {"迟到分钟"}},
      {"分钟", {}},                          // two of two characters missing: too far
      {"出勤天数", {}},
      {"", {}},
  };
  // Distances are counted in whole characters, not bytes. With bytes, one changed Chinese
  // character could count as up to three edits and a short caption such as 工号 would no longer be
  // suggested.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(NearestCaptions(c.caption, known), c.nearest);
  }
  // 早到分钟 is one character away from both captions: the first differs from 迟到分钟, the second from
  // 早退分钟. Equally near captions are all named, in the order of the list. With none near enough the
  // result is empty, so it can be appended to a message as it is.
  EXPECT_EQ(DidYouMean("早到分钟", known), " (did you mean 迟到分钟 or 早退分钟?)");
  EXPECT_EQ(DidYouMean("出勤天数", known), "");
}

TEST_F(TemplateCheckTest, ProgramListsTheCaptionsOfATableAndHasHelp) {
  const std::string out = folder.path + "/out.txt";
  ASSERT_EQ(RunKqcheck("--captions AttenResult --db '" + database + "'", out), 0) << Read(out);
  const std::string listed = Read(out);
  // rfind with position 0 can match only at the very start, so this tests that the output begins
  // with the heading and the EmpID line, with no other line before them.
  EXPECT_EQ(listed.rfind("field\tcaption\ttype\nEmpID\t工号\tvarchar\n", 0), 0u) << listed;
  EXPECT_NE(listed.find("\nOTHours\t加班工时\tfloat\n"), std::string::npos) << listed;
  EXPECT_EQ(RunKqcheck("--captions NoSuchTable --db '" + database + "'", out), 1) << Read(out);
  EXPECT_NE(Read(out).find("no captions for the table NoSuchTable"), std::string::npos) << Read(out);
  // --captions already names a table, so a second one given with --table is a usage error with
  // status 2, unlike the unknown table above, which gives 1.
  EXPECT_EQ(RunKqcheck("--captions AttenResult --table AttenSum --db '" + database + "'", out), 2);

  // --help on standard output alone, every option named.
  const std::string help = folder.path + "/help.txt";
  // RunKqcheck is not used here because it merges the two streams. They go to separate files so
  // that the test can require an empty standard error.
  const int status = std::system(("'" + kq::test::BinDir() + "/kqcheck' --help > '" + help + "' 2> '" + out + "'").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read(out), "");
  for (const char* option : {"--db", "--table", "--edition", "--month", "--captions", "--help", "monthsheet", "tallysheet"})
    EXPECT_NE(Read(help).find(option), std::string::npos) << option;
}

// A server installation records its connection in system/connection and has no host.db; the
// recorded connection here is an SQLite file kept elsewhere, as any provider's would be used.
TEST_F(TemplateCheckTest, ProgramFindsARecordedConnection) {
  fs::create_directories(folder.path + "/inst/system");
  // The folder has no system/host.db, so the database can be reached only through this file. The
  // line end after the path must not become part of the file name.
  std::ofstream(folder.path + "/inst/system/connection") << "Provider=SQLite;Data Source=" << database << "\n";
  const std::string out = folder.path + "/out.txt";
  const std::string command = "cd '" + folder.path + "/inst' && " + kq::test::BinDir() +
                              "/kqcheck --captions AttenSum > '" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << Read(out);
  EXPECT_NE(Read(out).find("EmpID\t工号\t"), std::string::npos) << Read(out);
}

// Every corpus file, in both dialects: 0, 1 or 2, never a crash or a hang.
TEST_F(TemplateCheckTest, CorpusFilesNeverCrashTheChecker) {
  const fs::path corpus = fs::path(kq::test::SourceDir()) / ".." / "shared" / "corpus";
  // The corpus lies beside the source folder and may be absent, in which case the test is skipped
  // and does not fail.
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  const std::string out = folder.path + "/out.txt";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    std::string ext = entry.path().extension().string();
    // The cast to unsigned char is needed because tolower is undefined for negative values, and a
    // byte of a name outside ASCII may be negative as a char. Lower case lets .XLS count as .xls.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!entry.is_regular_file() || (ext != ".xls" && ext != ".xlt")) continue;
    ++files;
    for (const char* dialect : {"monthsheet", "tallysheet"}) {
      // Each file is also run in the dialect it was not written for. Problems are fine, and so is
      // a refusal; any other status, such as 124 from the time limit or -1, fails with the
      // program's output.
      const int status =
          RunKqcheck(std::string(dialect) + " '" + entry.path().string() + "' --db '" + database + "'", out);
      EXPECT_TRUE(status == 0 || status == 1 || status == 2)
          << entry.path() << " " << dialect << " exit " << status << "\n" << Read(out);
    }
  }
  // A corpus folder that exists but holds no matching file would otherwise pass without a single
  // check.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace kq::host

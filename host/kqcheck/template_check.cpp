/*
 * Opens a template workbook, runs the export's own scan over its active sheet and collects what it
 * finds and what would go wrong. CheckTemplate first sets state shared by the whole process
 * (flavour, edition, context with the connection), because the scan and the dictionary lookups
 * read it, and then hands the sheet to a Checker. The Checker goes from end marks to base row,
 * expressions, placeholders and a trial query, and stops early where a later step would have
 * nothing to stand on. Problems are gathered as data rather than thrown, so one run can show many
 * of them, and PrintReport writes them out at the end.
 */
#include "host/kqcheck/template_check.h"

#include "host/kqcheck/captions.h"

#include <map>
#include <optional>

#include "export/column_address.h"
#include "export/export_request.h"
#include "module/flavour.h"
#include "module/report_context.h"
#include "module/res_string.h"
#include "monthsheet/block_limits.h"
#include "monthsheet/monthly_query.h"
#include "monthsheet/monthly_scan.h"
#include "platform/ado/connection.h"
#include "platform/basic/clock.h"
#include "platform/basic/runtime_error.h"
#include "platform/excel/application.h"
#include "platform/excel/workbook.h"
#include "platform/excel/workbooks.h"
#include "platform/excel/worksheet.h"
#include "platform/workbook/workbook.h"
#include "tallysheet/summary_query.h"
#include "tallysheet/summary_scan.h"
#include "template/cell_text.h"
#include "template/end_marks.h"
#include "template/engine_run.h"
#include "template/expression_check.h"
#include "template/expression_rewrite.h"
#include "template/placeholder.h"
#include "template/sum_cell.h"

namespace kq::host {
namespace {

// The widest block the engines copy: columns A to BR.
constexpr int kWidestBlock = 70;
// Column numbers count from 1; CheckMonthly includes both ends.
constexpr int kPunchFirst = 2;  // B to G
constexpr int kPunchLast = 7;
constexpr int kLongestMonth = 31;  // days: the tallest a block grows in a monthly export

// Row and column count from 1: Cell(5, 3) is "C5". The column is narrowed to 16 bits, so it must
// fit there.
std::string Cell(int row, int column) {
  return common::ColumnLetter(static_cast<int16_t>(column)) + std::to_string(row);
}

// Message texts may hold line breaks; blanks in their place keep each problem on one line of the
// printed report.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

// A RuntimeError gets its wording from FailureText; any other exception has just its what().
std::string Describe(const std::exception& e) {
  if (auto* r = dynamic_cast<const RuntimeError*>(&e)) return common::FailureText(*r);
  return e.what();
}

// A placeholder as it stood before the scan emptied it.
struct PlaceholderCell {
  int row;
  int column;
  std::string text;
};

// Must run before the engine's placeholder scan, which empties these cells; afterwards their texts
// could not be reported. The result goes row by row, left to right.
std::vector<PlaceholderCell> Placeholders(const excel::Worksheet& sheet, int lastRow,
                                          int lastColumn) {
  std::vector<PlaceholderCell> cells;
  for (int row = 1; row <= lastRow; ++row)
    for (int column = 1; column <= lastColumn; ++column) {
      std::string text = common::ReadCellText(sheet, row, column);
      if (common::IsPlaceholder(text)) cells.push_back({row, column, std::move(text)});
    }
  return cells;
}

// The first row of column 1, below the row end mark, that carries the base-point mark.
int BaseMarkBelow(const excel::Worksheet& sheet, int endRow, const std::string& mark) {
  // The search starts one row below endRow and gives up at the limit of the end mark search. Rows
  // count from 1, which leaves 0 free to mean that no mark was found.
  for (int row = endRow + 1; row <= common::kEndMarkSearchLimit; ++row)
    if (common::ReadCellText(sheet, row, 1) == mark) return row;
  return 0;
}

// Checks one sheet once: Run moves the report out, so a second call would not start from a filled
// one. The options are held by reference and must outlive the object.
class Checker {
 public:
  Checker(const CheckOptions& options, excel::Worksheet sheet, std::string table)
      : options_(options), sheet_(std::move(sheet)), table_(std::move(table)) {}

  // An exception from the scan becomes one more problem, and the findings gathered before it are
  // kept.
  CheckReport Run() {
    try {
      if (options_.dialect == TemplateDialect::Monthly)
        CheckMonthly();
      else
        CheckSummary();
    } catch (const std::exception& e) {
      Problem("scan", "the scan failed: " + Describe(e));
    }
    return std::move(report_);
  }

 private:
  void Find(std::string line) { report_.findings.push_back(std::move(line)); }
  void Problem(std::string cell, std::string text) {
    report_.problems.push_back({std::move(cell), std::move(text)});
  }

  // The end marks' problems; false when the scan cannot go on.
  bool CheckEndMarks(int lastRow, int lastColumn, const std::vector<std::string>& missing) {
    // The list holds a text for each missing mark, the row mark's first, so next moves on only
    // when a text is used. If both marks are missing, the column mark's text is at index 1; if
    // only the column mark is, it is at 0.
    size_t next = 0;
    if (lastRow < 1) Problem("A1:A255", OneLine(missing.at(next++)));
    if (lastColumn < 1) Problem("A1:IU1", OneLine(missing.at(next++)));
    // lastRow is the last row of the block, with the mark one below it: 12 means rows 1 to 12 and
    // a mark in A13.
    if (lastRow >= 1) Find("row end mark: " + Cell(lastRow + 1, 1) + "; block rows 1 to " +
                           std::to_string(lastRow));
    if (lastColumn >= 1)
      Find("column end mark: " + Cell(1, lastColumn + 1) + "; block columns A to " +
           common::ColumnLetter(static_cast<int16_t>(lastColumn)) + " (" +
           std::to_string(lastColumn) + " columns)");
    // A block that is too wide is a problem but does not end the check; a missing end mark does,
    // because the later steps need both bounds.
    if (lastColumn > kWidestBlock)
      Problem(Cell(1, lastColumn + 1),
              "the block is " + std::to_string(lastColumn) +
                  " columns wide; the report copies columns A to BR (70) only");
    return lastRow >= 1 && lastColumn >= 1;
  }

  // A base row of 0 means that the scan met no mark. The message then tells a mark placed too low
  // from one that is not there at all, since the first needs moving and the second adding.
  void CheckBaseRow(int baseRow, int lastRow) {
    if (baseRow != 0) return;
    // The text of the mark depends on the flavour, which CheckTemplate has to set before any check
    // runs.
    const std::string mark = common::ResString(common::IsTallysheet() ? 1027 : 103);
    if (int below = BaseMarkBelow(sheet_, lastRow + 1, mark))
      Problem(Cell(below, 1), "the base-point mark " + mark + " is below the row end mark (" +
                                  Cell(lastRow + 1, 1) + "); the scan never reaches it");
    else
      Problem("A1:A" + std::to_string(lastRow),
              "no base-point mark " + mark + " in column A above the row end mark");
  }

  // The checks the engines' scans make before any query, on every data placeholder and
  // sum cell, each named by its cell; false when one fails, since the scan would then stop.
  bool CheckAsTheScanDoes(const std::vector<PlaceholderCell>& cells, int baseRow) {
    // A failure is noted and the loops go on, so that every offending cell is listed and not just
    // the first.
    bool passed = true;
    for (const PlaceholderCell& p : cells) {
      // Above the base row a placeholder is looked up by its caption and not put into the query as
      // an expression, so the test does not apply there.
      if (p.row < baseRow) continue;
      if (const std::optional<std::string> part = common::ForbiddenExpressionPart(p.text)) {
        Problem(Cell(p.row, p.column),
                "the expression " + p.text + " holds " + *part +
                    ": an expression may use the report table's columns, operators and "
                    "functions only, never a query, a statement separator or a comment; the "
                    "export refuses it");
        passed = false;
      }
    }
    // Reads the sheet again instead of using cells, because a sum cell need not be a placeholder.
    // lastRow_ and lastColumn_ must be set before this call; at 0 the loops would check nothing.
    for (int row = 1; row <= lastRow_; ++row)
      for (int column = 1; column <= lastColumn_; ++column) {
        std::string text = common::ReadCellText(sheet_, row, column);
        // In the header a sum may also stand inside a placeholder, so its caption is what gets
        // tested. From the base row down the text is tested as it stands.
        if (common::IsPlaceholder(text) && row < baseRow) text = common::PlaceholderCaption(text);
        const std::optional<std::string> between = common::SumCellText(text);
        if (!between) continue;
        if (const auto problem = common::SumCellProblem({row, column, *between})) {
          Problem(Cell(row, column), *problem + "; the export refuses it");
          passed = false;
        }
      }
    return passed;
  }

  // Each placeholder with what it resolves to; unknown captions of data expressions are
  // problems, since the query then fails.
  template <typename Field>
  void ReportPlaceholders(const std::vector<PlaceholderCell>& cells, int baseRow,
                          const std::vector<Field>& fields, const std::string& specialCaption,
                          const std::string& specialName) {
    // Maps a caption to its column in the report table, with an empty string for one it does not
    // know.
    const common::CaptionToColumn dictionary = common::DictionaryColumns(table_);
    for (const PlaceholderCell& p : cells) {
      const std::string at = Cell(p.row, p.column);
      if (p.row < baseRow) {
        const std::string caption = common::PlaceholderCaption(p.text);
        // The tests below run in rising order of weight, each overwriting the one before: a cell
        // that is both a field and a sum cell is reported as a sum cell. Suggestions are added
        // only if none of them matched.
        std::string meaning = "unknown caption";
        for (const Field& f : fields)
          if (f.Row.value() == p.row && f.Column.value() == p.column) meaning = "column " + f.Name;
        if (caption == specialCaption) meaning = specialName;
        if (common::SumCellText(caption)) meaning = "a sum cell";
        if (meaning == "unknown caption") meaning += DidYouMean(caption, Known());
        Find("header placeholder " + at + " " + p.text + ": caption " + caption + ", " + meaning);
        // An unknown caption in the header stays a finding; only the data expressions below turn
        // it into a problem.
        continue;
      }
      std::vector<std::string> unknown;
      // The callback serves two ends: it returns the column that replaces a caption, and it notes
      // the captions without one. The problems are written after the finding, so they can follow
      // the complete expression.
      const std::string expression =
          common::RewriteExpression(p.text, [&](const std::string& caption) {
            std::string column = dictionary(caption);
            if (column.empty()) unknown.push_back(caption);
            return column;
          });
      // The field is matched by its cell, not by its text, since two cells may hold the same
      // placeholder. The alias stays empty if the scan made no field of this cell.
      std::string alias;
      for (const Field& f : fields)
        if (f.Row.value() == p.row && f.Column.value() == p.column) alias = f.Name;
      Find("data placeholder " + at + " " + p.text + ": " + expression + " AS " + alias);
      for (const std::string& caption : unknown)
        Problem(at, "caption " + caption + " in " + p.text + " is unknown to the field dictionary of " +
                        table_ + "; the query will fail" + DidYouMean(caption, Known()));
    }
  }

  // The captions of the report table, read once.
  const std::vector<FieldCaption>& Known() {
    // The optional tells "not read yet" from "read, but empty". It is filled before the query
    // runs, so a failed read leaves an empty list and is not tried again for every unknown
    // caption.
    if (!known_) {
      known_.emplace();
      try {
        *known_ = TableCaptions(*common::Context().Connection, table_);
      } catch (const RuntimeError&) {
        // Without the dictionary there is nothing to suggest; the query says what is wrong.
      }
    }
    return *known_;
  }

  void ReportSumCells(const std::vector<common::SumCell>& sums) {
    for (const common::SumCell& s : sums)
      Find("sum cell " + Cell(s.Row.value(), s.Column.value()) + ": sum of column " + s.ColumnText);
  }

  // Running the statement lets the database itself judge its columns and syntax, and the limit
  // keeps the answer to one row. The text passed in must therefore end where a LIMIT clause may
  // follow. A failure is recorded as a problem, not thrown.
  void RunQuery(const std::string& query) {
    Find("query: " + query);
    try {
      common::Context().Connection->Execute(query + " LIMIT 1");
    } catch (const std::exception& e) {
      Problem("query", "the query fails on " + options_.databasePath + ": " + Describe(e));
    }
  }

  // A year above 0 means that a month was chosen; otherwise the current month is used. Either way
  // the result is the first day of the month, which CheckMonthly relies on to find the last.
  Date SampleMonth() const {
    if (options_.sampleYear > 0) return Date::FromYmd(options_.sampleYear, options_.sampleMonth, 1);
    const Date now = Now();
    return Date::FromYmd(now.Year(), now.Month(), 1);
  }

  // The order of the steps matters: the marks give the bounds, the placeholders are copied within
  // them, the expressions are checked, and only then may the scan change the sheet. The query
  // comes last because its column list is a product of that scan.
  void CheckMonthly() {
    monthsheet::TemplateLayout layout;
    try {
      monthsheet::FindMonthlyMarks(sheet_, layout);
    } catch (const std::exception& e) {
      // Only the totals threshold is converted while the marks are read.
      Problem(layout.BaseRow.value() > 0 ? Cell(layout.BaseRow.value() + 3, 1) : "A1:A255",
              "the totals threshold is not a whole number: " + Describe(e));
      return;
    }
    const int lastRow = layout.LastRow.value(), lastColumn = layout.LastColumn.value();
    if (!CheckEndMarks(lastRow, lastColumn, monthsheet::MissingMarkTexts(layout))) return;
    CheckBaseRow(layout.BaseRow.value(), lastRow);
    // Without a base row every placeholder would count as a day column, and each would be
    // blamed for what is only the missing mark.
    if (layout.BaseRow.value() == 0) return;
    Find("base row " + std::to_string(layout.BaseRow.value()) + "; Saturday row " +
         std::to_string(layout.SaturdayRow.value()) + ", Sunday row " +
         std::to_string(layout.SundayRow.value()) + ", totals row " +
         std::to_string(layout.BaseRow.value() + 3) + " summing the columns after " +
         std::to_string(layout.TotalsAfterColumn.value()));
    Find("options: Saturday label \"" + layout.SaturdayLabel + "\", Sunday label \"" +
         layout.SundayLabel + "\", make-up days " + (layout.ShowMakeUpDays ? "yes" : "no") +
         ", holiday names " + (layout.ShowHolidayName ? "yes" : "no") +
         ", preview and close " + (layout.PreviewAndClose ? "yes" : "no"));

    // Tested against the longest month, so that the result does not depend on the sample month.
    if (const auto text = monthsheet::TooTallBlockText(layout, kLongestMonth))
      Problem(Cell(lastRow + 1, 1), *text);
    const std::vector<PlaceholderCell> cells = Placeholders(sheet_, lastRow, lastColumn);
    // CheckAsTheScanDoes reads the bounds from these members, so they must be set before it is
    // called.
    lastRow_ = lastRow;
    lastColumn_ = lastColumn;
    if (!CheckAsTheScanDoes(cells, layout.BaseRow.value())) return;
    // Fills in the fields, the sum cells and the column list used below. It runs only after the
    // checks above have passed, since it would stop at the first cell they refuse.
    monthsheet::ScanMonthlyPlaceholders(sheet_, table_, layout);
    const std::string month = common::ResString(1001);
    ReportPlaceholders(cells, layout.BaseRow.value(), layout.Fields, month, "the month cell");
    if (layout.MonthRow.value() > 0)
      Find("month cell " + Cell(layout.MonthRow.value(), layout.MonthColumn.value()));
    ReportSumCells(layout.SumCells);
    const int baseRow = layout.BaseRow.value();
    // The base row itself counts as too low: with base row 6, a sum cell in row 6 is a problem and
    // one in row 5 is not.
    for (const common::SumCell& s : layout.SumCells)
      if (baseRow > 0 && s.Row.value() >= baseRow)
        Problem(Cell(s.Row.value(), s.Column.value()),
                "sum cell {" + s.ColumnText + "} at or below the base row " +
                    std::to_string(baseRow) + "; sum cells belong in the header, above it");

    // Without fields there is no column list, so there is nothing to query.
    if (layout.Fields.empty()) {
      Problem(Block(lastRow, lastColumn), OneLine(monthsheet::NoFieldText()));
      return;
    }
    // The header fields come first in Fields, HeaderFieldCount of them. Names are compared in
    // lower case, so "EmpID" and "EMPID" both count.
    bool hasEmpId = false;
    for (int i = 0; i < layout.HeaderFieldCount.value(); ++i)
      if (Lower(layout.Fields[static_cast<size_t>(i)].Name) == "empid") hasEmpId = true;
    // With the base row in row 1 there are no rows above it to name as a range, so the word
    // "header" stands in.
    if (!hasEmpId)
      Problem(baseRow > 1 ? Block(baseRow - 1, lastColumn) : "header",
              "no header field for EmpID (the employee number), which the fill needs");
    // The fields after the header's are the day columns, and n counts them from 0. With 3 header
    // fields, Fields[5] has n = 2 and is shown as day column 3; the threshold is compared with n,
    // not with the number shown.
    const size_t firstDay = static_cast<size_t>(layout.HeaderFieldCount.value());
    for (size_t i = firstDay; i < layout.Fields.size(); ++i) {
      const auto& f = layout.Fields[i];
      const int n = static_cast<int>(i - firstDay);
      if (f.Column.value() >= kPunchFirst && f.Column.value() <= kPunchLast &&
          n > layout.TotalsAfterColumn.value())
        Problem(Cell(baseRow, f.Column.value()),
                "punch column " + common::ColumnLetter(static_cast<int16_t>(f.Column.value())) +
                    " is day column " + std::to_string(n + 1) +
                    ", after the totals threshold " +
                    std::to_string(layout.TotalsAfterColumn.value()) +
                    ": the days without punches are tested before it is written");
    }
    Find("column list: " + layout.SelectList);
    // The last day is found by going one month on and one day back: 1 February 2024 becomes 1
    // March and then 29 February, so leap years need no case of their own.
    const Date begin = SampleMonth();
    const Date end = begin.AddMonths(1).AddDays(-1);
    RunQuery(monthsheet::MonthlyQueryText(layout.SelectList, table_, {}, begin, end, "'"));
  }

  // Takes the same path as CheckMonthly with the summary's own scan. Reading the marks has no
  // handler here, so an exception from it ends up in Run as a failed scan.
  void CheckSummary() {
    tallysheet::SummaryLayout layout;
    tallysheet::FindSummaryMarks(sheet_, layout);
    const int lastRow = layout.LastRow.value(), lastColumn = layout.LastColumn.value();
    std::vector<std::string> missing = tallysheet::MissingMarkTexts(layout);
    if (!CheckEndMarks(lastRow, lastColumn, missing)) return;
    // CheckBaseRow is called just for its message; without a base row the placeholders could not
    // be divided into header and data.
    if (layout.BaseRow.value() == 0) {
      CheckBaseRow(0, lastRow);
      return;
    }
    Find("base row " + std::to_string(layout.BaseRow.value()));

    const Date month = SampleMonth();
    // The scan takes the table from a request like an export's. The query below uses the same year
    // and month texts, so both see one sample month.
    common::ExportRequest request;
    request.ReportTableName = table_;
    request.YearText = month.Format("yyyy");
    request.MonthText = month.Format("mm");
    const std::vector<PlaceholderCell> cells = Placeholders(sheet_, lastRow, lastColumn);
    lastRow_ = lastRow;
    lastColumn_ = lastColumn;
    if (!CheckAsTheScanDoes(cells, layout.BaseRow.value())) return;
    tallysheet::ScanSummaryPlaceholders(sheet_, request, layout);
    ReportPlaceholders(cells, layout.BaseRow.value(), layout.Fields, common::ResString(102),
                       "the title cell");
    if (layout.TitleRow.value() > 0)
      Find("title cell " + Cell(layout.TitleRow.value(), layout.TitleColumn.value()) + ": " +
           layout.TitleCellText + "(the dialog's title)");
    else
      Find("no title placeholder: the report gets no title");
    ReportSumCells(layout.SumCells);
    if (layout.Fields.empty()) {
      Problem(Block(lastRow, lastColumn), OneLine(tallysheet::NoFieldText()));
      return;
    }
    // The column list was built by the scan above and goes into the trial query unchanged.
    Find("column list: " + layout.SelectList);
    RunQuery(tallysheet::SummaryQueryText(layout.SelectList, table_,
                                          tallysheet::SummaryCondition({}, ""), request.YearText,
                                          request.MonthText));
  }

  // The column is capped at 256, the letter pair IV, so a block of 20 rows and 300 columns is
  // named A1:IV20.
  static std::string Block(int lastRow, int lastColumn) {
    return "A1:" + Cell(lastRow, std::min(lastColumn, 256));
  }
  // Changes the letters A to Z alone; every other byte, including those of multi-byte characters,
  // stays as it is.
  static std::string Lower(std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  }

  // A reference, not a copy: CheckTemplate keeps the options alive during Run.
  const CheckOptions& options_;
  int lastRow_ = 0;     // the block's, once the end marks are found
  int lastColumn_ = 0;
  excel::Worksheet sheet_;
  std::string table_;
  CheckReport report_;
  // Empty until Known is first called, so a template without unknown captions costs no extra
  // query.
  std::optional<std::vector<FieldCaption>> known_;
};

}  // namespace

std::string DefaultReportTable(TemplateDialect dialect) {
  return dialect == TemplateDialect::Monthly ? "AttenResult" : "AttenSum";
}

// Sets up the shared state, checks the sheet and clears the context again. The findings that
// concern the whole workbook are added around the Checker's own. An error in opening the database
// or the workbook is thrown to the caller, not reported as a problem.
CheckReport CheckTemplate(const CheckOptions& options) {
  common::SetFlavour(options.dialect == TemplateDialect::Monthly ? common::Flavour::Monthsheet
                                                                 : common::Flavour::Tallysheet);
  // Without a chosen edition, the one already in force stays.
  if (options.edition) ui::SetEdition(options.edition);
  const std::string table =
      options.table.empty() ? DefaultReportTable(options.dialect) : options.table;

  Ref<ado::Connection> connection = ado::Connection::Create();
  // A connection string takes precedence; databasePath is then used for messages alone. The
  // read-only flag holds for both.
  connection->Open(options.connectionString.empty() ? "Provider=SQLite;Data Source=" + options.databasePath
                                                   : options.connectionString,
                   /*readOnly=*/true);
  // The context is shared by the whole process, so anything left from an earlier run is dropped
  // before it is filled.
  common::ResetContext();
  common::Context().Connection = connection;
  common::Context().ReportTable = table;
  common::Context().DateQuote = "'";

  Ref<excel::Application> app = excel::Application::Create();
  CheckReport report;
  {
    // The workbook lives in its own scope, so that it is closed and destroyed before the
    // application quits.
    excel::Workbook book = app->Workbooks().Open(options.templatePath);
    const std::string sheetLine = "template sheet " + book.ActiveSheet().Name() + " of " +
                                  options.templatePath + ", report table " + table;
    // A protected template sheet stops every export at its first write with error 1004; the
    // rest of the check reads the sheet as if it were open, so that it finds all else.
    workbook::Worksheet& model = book.ActiveSheet().Model();
    // Remembered before it is switched off, because the problem is added only after the check.
    // model is a reference, so the change reaches the sheet that the Checker reads.
    const bool locked = model.protection.enabled;
    model.protection.enabled = false;
    report = Checker(options, book.ActiveSheet(), table).Run();
    if (locked)
      report.problems.insert(report.problems.begin(),
                             {"sheet", "the template sheet " + book.ActiveSheet().Name() +
                                           " is protected: an export stops with error 1004 when it "
                                           "writes its locked cells; remove the protection"});
    // The names the export gives its template and report sheets (a summary's report sheet
    // takes the title the host opens it with, which is not known here).
    std::vector<std::string> names{common::ResString(options.dialect == TemplateDialect::Monthly ? 1033 : 1036)};
    // The monthly export needs a second sheet name, so both are looked for.
    if (options.dialect == TemplateDialect::Monthly) names.push_back(common::ResString(1015));
    for (const std::string& name : common::SheetsInTheWay(book, book.ActiveSheet(), names))
      report.problems.push_back({"sheet " + name, "a sheet named " + name +
                                                      " beside the template sheet: the export "
                                                      "names its own sheet so and fails; rename "
                                                      "or remove it"});
    // What the reader could not keep is missing from every report made from this template.
    std::vector<std::string> opening{sheetLine};
    for (const std::string& what : book.Model().droppedOnOpen)
      opening.push_back("not carried into the report: " + what);
    // Goes in front, so that the report opens with the sheet and the table it speaks of.
    report.findings.insert(report.findings.begin(), opening.begin(), opening.end());
    // Closed without saving: the scan has emptied cells and the protection was lifted, and neither
    // may reach the template file.
    book.Close(Variant(false));
  }
  app->Quit();
  // Clears the context before the connection is closed, so that it does not go on holding a closed
  // one.
  common::ResetContext();
  connection->Close();
  return report;
}

// The findings come first, in the order they were made, then the problems under their count. One
// problem gives "1 problem:", two give "2 problems:", and none gives a closing line that says so.
void PrintReport(const CheckReport& report, std::ostream& out) {
  for (const std::string& line : report.findings) out << line << "\n";
  if (report.problems.empty()) {
    out << "no problem found\n";
    return;
  }
  out << report.problems.size() << (report.problems.size() == 1 ? " problem:\n" : " problems:\n");
  for (const TemplateProblem& p : report.problems) out << "  " << p.cell << ": " << p.text << "\n";
}

}  // namespace kq::host

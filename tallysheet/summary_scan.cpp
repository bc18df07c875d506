#include "tallysheet/summary_scan.h"

#include <set>

#include "export/column_address.h"
#include "export/field_dictionary.h"
#include "module/res_string.h"
#include "platform/excel/application.h"
#include "platform/excel/worksheet.h"
#include "platform/ui/boxes.h"
#include "template/cell_text.h"
#include "template/end_marks.h"
#include "template/expression_check.h"
#include "template/expression_rewrite.h"
#include "template/placeholder.h"

namespace kq::tallysheet {
namespace {

// Two strings of the table on two lines, as every box of the scan shows them.
std::string TwoLines(int first, int second) {
  return common::ResString(first) + "\n" + common::ResString(second);
}

void ShowScanBox(const std::string& text) {
  ui::MsgBox(text, ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::None, common::BoxTitle());
}

// Widths and heights become whole numbers, halves to even, as the runtime assigns them.

// The placeholder of a header cell: the title, or a column of the report table. The cell
// keeps its text.
void ScanHeaderPlaceholder(const std::string& caption, int row, int column,
                           const common::ExportRequest& request, SummaryLayout& layout) {
  if (caption == common::ResString(102)) {
    layout.TitleRow = Int16(row);
    layout.TitleColumn = Int16(column);
    layout.TitleCellText = request.YearText + common::ResString(103) + request.MonthText +
                           common::ResString(104) + request.TitleText;
    return;
  }
  std::string type;
  Int16 length = 0;
  const std::string name = common::LookupField(caption, type, length, request.ReportTableName);
  if (name.empty()) return;
  layout.Fields.push_back({name, type, row, column});
  layout.SelectList += name + ",";
}

// Column letters that are reserved words of SQL (AS, IN, IS, ... ) cannot stand bare as an
// alias; in brackets the database reads them as names, and the record still names the
// value by the letters alone.
std::string AliasInQuery(const std::string& alias) {
  static const std::set<std::string> kReserved = {"AS", "BY", "IF", "IN", "IS",
                                                  "OF", "ON", "OR", "TO"};
  return kReserved.count(alias) ? "[" + alias + "]" : alias;
}

// The expression of a data-area cell, aliased by its column's letters; the cell is emptied.
void ScanDataPlaceholder(excel::Worksheet& sheet, const std::string& text, int row, int column,
                         const common::CaptionToColumn& columnOf, SummaryLayout& layout) {
  common::CheckDataExpression(text, row, column);
  const std::string expression = common::RewriteExpression(text, columnOf);
  const std::string alias = common::ColumnLetter(static_cast<int16_t>(column));
  layout.Fields.push_back({alias, "", row, column});
  layout.SelectList += expression + "  AS " + AliasInQuery(alias) + ",";
  sheet.Cells(row, column).SetValue(Variant());
}

}  // namespace

void FindSummaryMarks(excel::Worksheet& sheet, SummaryLayout& layout) {
  const std::string endMark = common::ResString(1026);
  const std::string baseMark = common::ResString(1027);
  layout.ColumnWidths.clear();
  layout.LastColumn = common::FindColumnEndMark(sheet, endMark, [&](int column, const std::string&) {
    layout.ColumnWidths.push_back(sheet.Columns(column).ColumnWidth().ToDouble());
  });
  layout.BaseRow = 0;
  layout.RowHeights.clear();
  layout.OutlineLevels.clear();
  layout.LastRow = common::FindRowEndMark(sheet, endMark, [&](int row, const std::string& text) {
    // Every mark is cleared; the last one above the row end mark is the base row.
    if (text == baseMark) {
      layout.BaseRow = row;
      sheet.Cells(row, 1).SetValue(Variant());
    }
    layout.RowHeights.push_back(sheet.Rows(row).StoredHeight());
    layout.OutlineLevels.push_back(Int16(sheet.Rows(row).OutlineLevel().ToInt32()));
  });
}

std::vector<std::string> MissingMarkTexts(const SummaryLayout& layout) {
  std::vector<std::string> texts;
  if (layout.LastRow < 1) texts.push_back(TwoLines(1029, 1030));
  if (layout.LastColumn < 1) texts.push_back(TwoLines(1031, 1032));
  if (layout.BaseRow == 0) texts.push_back(TwoLines(1042, 1043));
  return texts;
}

void ScanSummaryPlaceholders(excel::Worksheet& sheet, const common::ExportRequest& request,
                             SummaryLayout& layout) {
  layout.SelectList.clear();
  layout.Fields.clear();
  layout.SumCells.clear();
  const common::CaptionToColumn columnOf = common::DictionaryColumns(request.ReportTableName);
  for (int row = 1; row <= layout.LastRow; ++row) {
    for (int column = 1; column <= layout.LastColumn; ++column) {
      std::string text = common::ReadCellText(sheet, row, column);
      if (common::IsPlaceholder(text)) {
        if (row < layout.BaseRow) {
          text = common::PlaceholderCaption(text);
          ScanHeaderPlaceholder(text, row, column, request, layout);
        } else {
          ScanDataPlaceholder(sheet, text, row, column, columnOf, layout);
        }
      }
      if (auto columnText = common::SumCellText(text)) {
        layout.SumCells.push_back({row, column, std::move(*columnText)});
        common::CheckSumCell(layout.SumCells.back());
      }
    }
  }
  if (!layout.Fields.empty()) layout.SelectList.pop_back();  // the trailing comma
}

std::string NoFieldText() { return TwoLines(1033, 1034); }

std::optional<SummaryLayout> ScanSummaryTemplate(excel::Worksheet& sheet,
                                                 const common::ExportRequest& request) {
  SummaryLayout layout;
  FindSummaryMarks(sheet, layout);
  const std::vector<std::string> missing = MissingMarkTexts(layout);
  for (const std::string& text : missing) ShowScanBox(text);
  if (!missing.empty()) return std::nullopt;
  ScanSummaryPlaceholders(sheet, request, layout);
  if (layout.Fields.empty()) ShowScanBox(NoFieldText());
  return layout;
}

}  // namespace kq::tallysheet

/*
 * Turns a template worksheet into a TemplateLayout in two passes. The first finds the end marks,
 * the base row and the options; the second walks the cells inside those marks and records header
 * fields, day expressions and sum cells, building the query's column list as it goes. The passes
 * must run in that order, because LastRow, LastColumn and BaseRow steer the cell walk.
 * ScanMonthlyTemplate joins them and shows the message boxes.
 */
#include "monthsheet/monthly_scan.h"

#include "export/field_dictionary.h"
#include "module/res_string.h"
#include "platform/basic/variant.h"
#include "platform/excel/application.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"
#include "platform/ui/boxes.h"
#include "template/cell_text.h"
#include "template/end_marks.h"
#include "template/expression_check.h"
#include "template/expression_rewrite.h"
#include "template/placeholder.h"
#include "template/sum_cell.h"

namespace kq::monthsheet {
namespace {

// String numbers of the mark words and the option keyword.
constexpr int kEndMark = 102;
constexpr int kBaseMark = 103;
constexpr int kYes = 104;
constexpr int kMonthCaption = 1001;

void ShowStop(const std::string& text) {
  ui::MsgBox(text, ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::None, common::BoxTitle());
}

// The rows between the marks: the base-point mark (a later one wins) with its model rows
// and totals threshold, and the row end mark.
void ScanRows(excel::Worksheet& sheet, TemplateLayout& layout) {
  const std::string baseMark = common::ResString(kBaseMark);
  layout.LastRow = common::FindRowEndMark(
      sheet, common::ResString(kEndMark), [&](int row, const std::string& text) {
        if (text != baseMark) return;
        layout.BaseRow = row;
        layout.SaturdayRow = Int16::From(row + 1);
        layout.SundayRow = Int16::From(row + 2);
        // With the mark in row 10, row 11 is the Saturday model, row 12 the Sunday model, and
        // column 1 of row 13 holds the threshold. It is read here because the loop below empties
        // that same cell.
        layout.TotalsAfterColumn = Int32(sheet.Cells(row + 3, 1).Value().ToInt32());
        for (int below = 1; below <= 3; ++below) sheet.Cells(row + below, 1).SetValue(Variant());
      });
}

// The five option cells in column 2, from two rows under the row end mark on.
void ReadOptions(const excel::Worksheet& sheet, TemplateLayout& layout) {
  // LastRow is the row before the mark, so a mark in row 20 gives LastRow 19, endRow 20 and
  // options in rows 22 to 26. Without a mark LastRow is -1 and rows 2 to 6 are read, but
  // ScanMonthlyTemplate then drops the layout.
  const int endRow = layout.LastRow.value() + 1;
  const std::string yes = common::ResString(kYes);
  auto isYes = [&](int row) { return common::ReadCellText(sheet, row, 2) == yes; };
  layout.SaturdayLabel = sheet.Cells(endRow + 2, 2).Value().ToString();
  layout.SundayLabel = sheet.Cells(endRow + 3, 2).Value().ToString();
  layout.ShowMakeUpDays = isYes(endRow + 4);
  layout.ShowHolidayName = isYes(endRow + 5);
  layout.PreviewAndClose = isYes(endRow + 6);
}

// A placeholder above the base row: the cell names a header field or the month cell.
// Returns the caption, the text a sum cell is recognised by.
std::string ScanHeaderPlaceholder(const std::string& text, int row, int column,
                                  const std::string& reportTable, TemplateLayout& layout) {
  const std::string caption = common::PlaceholderCaption(text);
  // This test stands apart from the dictionary lookup below, so one caption can be both the month
  // cell and a field. If the month caption occurs twice, the later cell holds.
  if (caption == common::ResString(kMonthCaption)) {
    layout.MonthRow = row;
    layout.MonthColumn = column;
  }
  std::string type;
  Int16 length = 0;
  const std::string name = common::LookupField(caption, type, length, reportTable);
  if (!name.empty()) {
    layout.Fields.push_back({name, type, row, column});
    ++layout.HeaderFieldCount;
    layout.SelectList += name + ",";
  }
  return caption;
}

// A placeholder at or below the base row: an expression of the query, read under the alias
// of its column; the cell is emptied.
void ScanDayPlaceholder(excel::Worksheet& sheet, const std::string& text, int row, int column,
                        const common::CaptionToColumn& columns, TemplateLayout& layout) {
  common::CheckDataExpression(text, row, column);
  const std::string alias = DayColumnAlias(column);
  layout.Fields.push_back({alias, std::string(), row, column});
  layout.SelectList += common::RewriteExpression(text, columns) + "  AS " + alias + ",";
  sheet.Cells(row, column).SetValue(Variant());
}

void ScanPlaceholders(excel::Worksheet& sheet, const std::string& reportTable,
                      TemplateLayout& layout) {
  const common::CaptionToColumn columns = common::DictionaryColumns(reportTable);
  for (int row = 1; row <= layout.LastRow.value(); ++row) {
    for (int column = 1; column <= layout.LastColumn.value(); ++column) {
      std::string text = common::ReadCellText(sheet, row, column);
      if (common::IsPlaceholder(text)) {
        // Rows run from the top, so header fields enter Fields before the day columns. With
        // BaseRow 0 no row lies above it, and every placeholder is taken as a day expression.
        if (row < layout.BaseRow)
          text = ScanHeaderPlaceholder(text, row, column, reportTable, layout);
        else
          ScanDayPlaceholder(sheet, text, row, column, columns, layout);
      }
      // For a header placeholder the text is now its caption; for a day placeholder it is still
      // what was read before the cell was emptied.
      if (auto between = common::SumCellText(text)) {
        layout.SumCells.push_back({row, column, *between});
        common::CheckSumCell(layout.SumCells.back());
      }
    }
  }
}

}  // namespace

std::string DayColumnAlias(int column) {
  // Column 28 gives 65 + 3, the letter D, and 27 / 25 + 1 = 2, so DD. The 25 columns that share a
  // length differ in their letter, which keeps the aliases apart. The column must be at least 1.
  const char letter = static_cast<char>(65 + column % 25);
  return std::string(static_cast<size_t>((column - 1) / 25 + 1), letter);
}

void FindMonthlyMarks(excel::Worksheet& sheet, TemplateLayout& layout) {
  layout.LastColumn = common::FindColumnEndMark(sheet, common::ResString(kEndMark));
  ScanRows(sheet, layout);
  ReadOptions(sheet, layout);
}

std::vector<std::string> MissingMarkTexts(const TemplateLayout& layout) {
  std::vector<std::string> texts;
  auto text = [](int first, int second) {
    return common::ResString(first) + "\n" + common::ResString(second);
  };
  // Below 1 covers both a missing mark (-1) and a mark in the first row (0), which leaves no rows
  // to scan.
  if (layout.LastRow < 1) texts.push_back(text(1026, 1027));
  if (layout.LastColumn < 1) texts.push_back(text(1028, 1029));
  return texts;
}

void ScanMonthlyPlaceholders(excel::Worksheet& sheet, const std::string& reportTable,
                             TemplateLayout& layout) {
  ScanPlaceholders(sheet, reportTable, layout);
  // Each entry of Fields added one piece ending in a comma, so a non-empty Fields means there is a
  // comma to drop; pop_back on an empty string would be undefined.
  if (!layout.Fields.empty()) layout.SelectList.pop_back();  // the trailing comma
}

std::string NoFieldText() { return common::ResString(1030) + "\n" + common::ResString(1031); }

std::optional<TemplateLayout> ScanMonthlyTemplate(excel::Worksheet& sheet,
                                                  const std::string& reportTable) {
  TemplateLayout layout;
  FindMonthlyMarks(sheet, layout);
  const std::vector<std::string> missing = MissingMarkTexts(layout);
  for (const std::string& text : missing) ShowStop(text);
  if (!missing.empty()) return std::nullopt;

  ScanMonthlyPlaceholders(sheet, reportTable, layout);
  if (layout.Fields.empty()) ShowStop(NoFieldText());
  return layout;
}

}  // namespace kq::monthsheet

/*
 * Carries out a sheet's operations on the workbook model: renaming, copying, pasting, activating
 * and handing out ranges. Access goes through the SheetRef, whose checked accessors raise an error
 * once the sheet or its workbook is gone; after such a check the unchecked book() and sheet() may
 * be used. Renaming and copying also rewrite formulas and defined names, because these refer to
 * sheets by name. Ranges are built from the same SheetRef and a rectangle counted from 1.
 */
#include "platform/excel/worksheet.h"

#include <algorithm>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/excel/address.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/open_workbook.h"
#include "platform/excel/print_preview.h"
#include "platform/excel/protection_check.h"
#include "platform/excel/workbook.h"
#include "platform/workbook/cell_block.h"
#include "platform/workbook/formula_reach.h"
#include "platform/workbook/reference_edit.h"
#include "platform/workbook/sheet_name.h"

namespace kq::excel {
namespace {

[[noreturn]] void InvalidName() {
  throw RuntimeError(ErrorNumber::kApplication,
                     "You typed an invalid name for a sheet or chart. Make sure that: the name "
                     "that you type does not exceed 31 characters; the name does not contain "
                     "any of the following characters: : \\ / ? * [ or ]; you did not leave the "
                     "name blank.");
}

void CheckSheetName(const std::string& name) {
  if (!workbook::IsValidSheetName(name)) InvalidName();
}

// Goes over the formulas of every sheet and all defined names, since any of them may mention the
// sheet. The callback returns an empty optional where there is nothing to replace, and that name's
// formula is then left alone.
void RenameEverywhere(workbook::Workbook& book, const std::string& from, const std::string& to) {
  auto rename = [&](const std::string& text) {
    return workbook::RenameSheetInFormula(text, from, to, book.limits());
  };
  for (size_t i = 0; i < book.SheetCount(); ++i)
    book.Sheet(i).RewriteFormulas(workbook::kWideReach, rename);
  for (workbook::DefinedName& n : book.names)
    if (auto text = rename(n.formula)) n.formula = std::move(*text);
}

// "Name (2)", "(3)", ...: the numbering of an earlier copy is replaced, and the name is cut
// so that the number fits in 31 characters.
std::string CopyName(const std::string& name, const workbook::Workbook& book) {
  std::string base = name;
  if (size_t open = base.rfind(" ("); open != std::string::npos && base.back() == ')') {
    // For "Data (2)", open is 4 and the size 8, so one character from position 6 is taken: "2".
    // The base becomes "Data" and the copy "Data (3)" if "Data (2)" exists. "Data (old)" is not
    // all digits and keeps its suffix as part of the base.
    std::string digits = base.substr(open + 2, base.size() - open - 3);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos)
      base = base.substr(0, open);
  }
  for (int n = 2;; ++n) {
    std::string candidate = workbook::NumberedSheetName(base, n);
    if (book.FindSheet(candidate) < 0) return candidate;
  }
}

// The names scoped to sheet `from` (named `fromName`), scoped to sheet `to` instead and
// pointing at it (named `toName`).
std::vector<workbook::DefinedName> NamesFor(const workbook::Workbook& book, int from,
                                            const std::string& fromName, int to,
                                            const std::string& toName) {
  // Works on copies and leaves book.names alone, so the caller can insert the result without
  // changing the vector during this loop.
  std::vector<workbook::DefinedName> names;
  for (const workbook::DefinedName& n : book.names) {
    if (n.sheetScope != from) continue;
    workbook::DefinedName dup = n;
    dup.sheetScope = to;
    if (auto text = workbook::RenameSheetInFormula(dup.formula, fromName, toName, book.limits()))
      dup.formula = *text;
    names.push_back(std::move(dup));
  }
  return names;
}

}  // namespace

Worksheet::Worksheet(SheetRef sheet) : sheet_(std::move(sheet)) {}

workbook::Worksheet& Worksheet::Model() const { return sheet_.Sheet(); }

std::string Worksheet::Name() const { return Model().name(); }

void Worksheet::SetName(const std::string& name) {
  workbook::Workbook& book = *sheet_.Book().model;
  CheckSheetName(name);
  int other = book.FindSheet(name);
  // Finding this very sheet is no conflict. As FindSheet ignores letter case, renaming "total" to
  // "Total" finds the sheet itself and must be let through.
  if (other >= 0 && &book.Sheet(other) != sheet_.sheet())
    throw RuntimeError(ErrorNumber::kApplication,
                       "Cannot rename a sheet to the same name as another sheet, a referenced "
                       "object library or a workbook referenced by Visual Basic.");
  // Copied before SetName, because RenameEverywhere still needs the old name to find the
  // references.
  std::string old = sheet_.sheet()->name();
  if (old == name) return;
  sheet_.sheet()->SetName(name);
  RenameEverywhere(book, old, name);
}

int Worksheet::Index() const { return static_cast<int>(sheet_.Index()) + 1; }

Workbook Worksheet::Parent() const {
  sheet_.Check();
  return Workbook(sheet_.app(), sheet_.book());
}

void Worksheet::Copy(const Worksheet& before) {
  // Compares the books before asking for the index, which would otherwise be a position in another
  // workbook. Index() then raises if the target sheet has been removed.
  if (!before || before.sheet_.book() != sheet_.book())
    throw RuntimeError(ErrorNumber::kApplication,
                       "Worksheet.Copy: Before must be a sheet of the same workbook.");
  CopyTo(before.sheet_.Index());
}

void Worksheet::CopyAfter(const Worksheet& after) {
  if (!after || after.sheet_.book() != sheet_.book())
    throw RuntimeError(ErrorNumber::kApplication,
                       "Worksheet.Copy: After must be a sheet of the same workbook.");
  // Inserting at one past the sheet puts the copy directly behind it; for the last sheet that is
  // the sheet count.
  CopyTo(after.sheet_.Index() + 1);
}

void Worksheet::CopyTo(size_t index) const {
  // Sheet() makes the check that the unchecked book() on the next line relies on.
  workbook::Worksheet& sheet = sheet_.Sheet();
  workbook::Workbook& book = *sheet_.book()->model;
  const std::string name = CopyName(sheet.name(), book);
  auto copy = std::make_unique<workbook::Worksheet>(sheet);
  copy->SetName(name);
  const std::string from = sheet.name();
  // Only the copy's formulas are rewritten: those that named the source sheet now point at the
  // copy itself, while other sheets keep referring to the source.
  copy->RewriteFormulas(workbook::kWideReach, [&](const std::string& text) {
    return workbook::RenameSheetInFormula(text, from, name, book.limits());
  });
  book.InsertSheet(index, std::move(copy));
  // The source's index is asked again after the insertion, since a copy placed in front moves it:
  // with source and `index` both 0, the source is now at 1 and the copy at 0.
  std::vector<workbook::DefinedName> scoped =
      NamesFor(book, static_cast<int>(sheet_.Index()), from, static_cast<int>(index), name);
  book.names.insert(book.names.end(), scoped.begin(), scoped.end());
  // Leaves the copy as the one selected sheet, matching activeSheet.
  for (size_t i = 0; i < book.SheetCount(); ++i) book.Sheet(i).window.selected = i == index;
  book.activeSheet = static_cast<int>(index);
}

void Worksheet::TakeNamesOf(const Worksheet& source) {
  workbook::Workbook& book = *sheet_.book()->model;
  if (!source || source.sheet_.book() != sheet_.book())
    throw RuntimeError(ErrorNumber::kApplication,
                       "TakeNamesOf: the source must be a sheet of the same workbook.");
  const int here = static_cast<int>(sheet_.Index());
  std::vector<workbook::DefinedName> taken = NamesFor(
      book, static_cast<int>(source.sheet_.Index()), source.Name(), here, Name());
  // Replaces only names of this sheet that the source also has, so that none is there twice. Other
  // names scoped here and those of other sheets stay.
  std::erase_if(book.names, [&](const workbook::DefinedName& n) {
    return n.sheetScope == here && std::any_of(taken.begin(), taken.end(), [&](const auto& t) {
             return EqualsIgnoringAsciiCase(t.name, n.name);
           });
  });
  book.names.insert(book.names.end(), taken.begin(), taken.end());
}

excel::Range Worksheet::Area(const workbook::CellRange& area) const {
  sheet_.Check();
  return excel::Range(sheet_, area);
}

excel::Range Worksheet::Cells(int row, int column) const {
  CheckCell(row, column, sheet_.Sheet().limits());
  return excel::Range(sheet_, {row, column, row, column});
}

excel::Range Worksheet::Range(const std::string& address) const {
  return Area(ParseAddress(address, Model(), "Range"));
}

excel::Range Worksheet::Range(const excel::Range& first, const excel::Range& last) const {
  const workbook::CellRange& a = first.Area();
  const workbook::CellRange& b = last.Area();
  // The smallest rectangle holding both ranges, whichever corners they are: B5 and D2 give B2:D5.
  return Area({std::min(a.firstRow, b.firstRow), std::min(a.firstColumn, b.firstColumn),
               std::max(a.lastRow, b.lastRow), std::max(a.lastColumn, b.lastColumn)});
}

excel::Range Worksheet::Rows() const {
  const workbook::SheetLimits& limits = Model().limits();
  return excel::Range(sheet_, limits.WholeRows(1, limits.rows));
}

excel::Range Worksheet::Rows(int row) const {
  const workbook::SheetLimits& limits = sheet_.Sheet().limits();
  // Column 1 is a stand-by that exists on every sheet, so only the row is really tested.
  CheckCell(row, 1, limits);
  return excel::Range(sheet_, limits.WholeRows(row, row));
}

excel::Range Worksheet::Rows(const std::string& rows) const {
  return Area(ParseRows(rows, Model()));
}

excel::Range Worksheet::Columns(int column) const {
  const workbook::SheetLimits& limits = Model().limits();
  CheckCell(1, column, limits);
  return excel::Range(sheet_, limits.WholeColumns(column, column));
}

excel::Range Worksheet::Columns(const std::string& columns) const {
  return Area(ParseColumns(columns, Model()));
}

excel::Range Worksheet::UsedRange() const {
  // A sheet without a used range answers with A1, so callers get a range in either case.
  return Area(Model().UsedRange().value_or(workbook::CellRange{1, 1, 1, 1}));
}

void Worksheet::Paste(const excel::Range& destination) {
  workbook::Worksheet& sheet = sheet_.Sheet();
  std::shared_ptr<const Clipboard::Cells> cells = Clipboard::Instance().GetCells();
  if (!cells)
    throw RuntimeError(ErrorNumber::kApplication,
                       "Paste: the clipboard holds no cells (copy a range first).");
  const workbook::CellBlock& block = *cells->block;
  const int rows = block.rows(), columns = block.columns();
  // The size pasted is the clipboard block's; of `destination` only the top-left cell counts. The
  // area checked for locked cells is cut at the sheet's edge: ten rows pasted at row 65,530 of a
  // sheet with 65,536 rows would end at 65,539 and are checked up to 65,536. The check must come
  // before PasteBlock, so that a refusal leaves the sheet untouched.
  RefuseLockedCells(*sheet_.book()->model, sheet,
                    {destination.Row(), destination.Column(),
                     std::min(destination.Row() + rows - 1, sheet.limits().rows),
                     std::min(destination.Column() + columns - 1, sheet.limits().columns)});
  workbook::PasteBlock(*cells->block, *cells->styles, *sheet_.book()->model, sheet,
                       destination.Row(), destination.Column(), false);
}

void Worksheet::Paste() {
  OpenWorkbook& book = sheet_.Book();
  // Selections are kept per sheet in the open workbook, keyed by the model sheet's address.
  // Without an entry, a default CellRange is the target.
  auto it = book.selection.find(sheet_.sheet());
  workbook::CellRange at = it == book.selection.end() ? workbook::CellRange{} : it->second;
  Paste(Area(at));
}

excel::PageSetup Worksheet::PageSetup() const {
  sheet_.Check();
  return excel::PageSetup(sheet_);
}

excel::HPageBreaks Worksheet::HPageBreaks() const {
  sheet_.Check();
  return excel::HPageBreaks(sheet_);
}

void Worksheet::Activate() const {
  // Index() checks the handle before the model is touched. Only the sheet within its workbook is
  // activated here; the application's active workbook is not changed.
  const size_t index = sheet_.Index();
  workbook::Workbook& book = *sheet_.book()->model;
  book.activeSheet = static_cast<int>(index);
  for (size_t i = 0; i < book.SheetCount(); ++i) book.Sheet(i).window.selected = i == index;
}

}  // namespace kq::excel

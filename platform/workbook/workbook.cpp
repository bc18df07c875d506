/*
 * Keeps the workbook's parts in step when its sheets or rows change. Adding, inserting or removing
 * a sheet renews the list's revision, and the latter two also correct the sheet indexes held by
 * `names` and `activeSheet`. A row edit is checked, moves the cells of its own sheet, and then
 * passes through AdjustEverywhere, which rewrites the formulas of all sheets and the defined
 * names.
 */
#include "platform/workbook/workbook.h"

#include <functional>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/formula_reach.h"
#include "platform/workbook/name_reaches.h"
#include "platform/workbook/outside_limits.h"
#include "platform/workbook/reference_edit.h"
#include "platform/workbook/revision.h"

namespace kq::workbook {
namespace {

// Entry i is colour 8 + i.
constexpr std::array<uint32_t, 56> kDefaultPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

[[noreturn]] void BadRows(const char* what, int row, int count, int lastRow) {
  throw RuntimeError(ErrorNumber::kApplication,
                     std::string("Cannot ") + what + " " + std::to_string(count) + " rows at row " +
                         std::to_string(row) + ": rows are 1 to " + std::to_string(lastRow) + ".");
}

using Edit = std::optional<std::string> (*)(std::string_view, const ReferenceScope&, int, int,
                                            const SheetLimits&);

}  // namespace

Workbook::Workbook(SheetLimits limits)
    : limits_(limits),
      sheetListRevision_(NextRevision()),
      nameReaches_(std::make_unique<NameReaches>()) {
  // WorkbookProperties starts with a palette of zeros.
  palette = kDefaultPalette;
}
// Defined here, where NameReaches is complete, as its unique_ptr needs for deletion.
Workbook::~Workbook() = default;

int Workbook::FindSheet(const std::string& name) const {
  for (size_t i = 0; i < sheets_.size(); ++i)
    if (EqualsIgnoringAsciiCase(sheets_[i]->name(), name)) return static_cast<int>(i);
  return -1;
}

void Workbook::SetLimits(const SheetLimits& limits) {
  // Every sheet is checked before the first one is changed, so a throw leaves no sheet with new
  // limits beside others with old ones.
  for (const auto& sheet : sheets_)
    if (auto what = FirstOutside(*sheet, limits))
      throw RuntimeError(ErrorNumber::kApplication, "Sheet \"" + sheet->name() + "\" holds " + *what +
                                                        ", beyond row " + std::to_string(limits.rows) +
                                                        " or column " + ColumnName(limits.columns) + ".");
  limits_ = limits;
  for (auto& sheet : sheets_) sheet->SetLimits(limits);
}

// Sheets are held by pointer, so the reference returned stays good when the list grows.
Worksheet& Workbook::AddSheet(std::string name) {
  sheets_.push_back(std::make_unique<Worksheet>(std::move(name), limits_));
  RenewSheetListRevision();
  return *sheets_.back();
}

// An index past the end appends. Inserting at 1 turns a name's scope of 1 into 2 and leaves 0 as
// it is.
Worksheet& Workbook::InsertSheet(size_t index, std::unique_ptr<Worksheet> sheet) {
  if (index > sheets_.size()) index = sheets_.size();
  sheet->SetLimits(limits_);
  sheets_.insert(sheets_.begin() + index, std::move(sheet));
  RenewSheetListRevision();
  for (DefinedName& n : names)
    if (n.sheetScope >= static_cast<int>(index)) ++n.sheetScope;
  // The size already counts the new sheet: the first sheet of an empty workbook leaves
  // `activeSheet` at 0.
  if (activeSheet >= static_cast<int>(index) && sheets_.size() > 1) ++activeSheet;
  return *sheets_[index];
}

void Workbook::RemoveSheet(size_t index) {
  if (index >= sheets_.size()) throw RuntimeError(ErrorNumber::kSubscript);
  sheets_.erase(sheets_.begin() + index);
  RenewSheetListRevision();
  // Names of the removed sheet go before the others are renumbered; otherwise those of the next
  // sheet would take its index and be erased too.
  std::erase_if(names,
                [&](const DefinedName& n) { return n.sheetScope == static_cast<int>(index); });
  for (DefinedName& n : names)
    if (n.sheetScope > static_cast<int>(index)) --n.sheetScope;
  // Removing the active sheet makes the one after it active, as that takes its index. With sheets
  // 0 to 2 and 2 active, removing 2 makes 1 active.
  if (activeSheet > static_cast<int>(index) || activeSheet >= static_cast<int>(sheets_.size()))
    activeSheet = std::max(0, activeSheet - 1);
}

// Process-wide: a handle of a closed or replaced workbook can never see its value again.
void Workbook::RenewSheetListRevision() { sheetListRevision_ = NextRevision(); }

// Applies `edit` to formulas that may refer to `row` or below on the edited sheet. `reachAfter`
// turns a formula's largest row before the edit into one after it, which saves reading the new
// text again.
static void AdjustEverywhere(Workbook& book, NameReaches& nameReaches, size_t sheet, int row,
                             int count, Edit edit, const std::function<int(int)>& reachAfter) {
  const std::string name = book.Sheet(sheet).name();
  for (size_t t = 0; t < book.SheetCount(); ++t) {
    ReferenceScope scope{name, t == sheet};
    // RewriteFormulas skips formulas whose reach is below its first argument. On other sheets,
    // that leaves only those marked kWideReach.
    book.Sheet(t).RewriteFormulas(
        t == sheet ? row : kWideReach,
        [&](const std::string& text) { return edit(text, scope, row, count, book.limits()); },
        reachAfter);
  }
  for (size_t i = 0; i < book.names.size(); ++i) {
    DefinedName& n = book.names[i];
    ReferenceScope scope{name, n.sheetScope == static_cast<int>(sheet)};
    const int reach = nameReaches.Reach(i, n, scope, book.limits());
    if (reach < row) continue;  // all it refers to in scope lies above the edit
    // No result means the formula stands as it is, and its recorded reach with it.
    if (auto text = edit(n.formula, scope, row, count, book.limits())) {
      n.formula = std::move(*text);
      nameReaches.Update(i, n, scope, book.limits(), reachAfter(reach));
    }
  }
}

void Workbook::InsertRows(size_t sheet, int row, int count) {
  if (sheet >= sheets_.size()) throw RuntimeError(ErrorNumber::kSubscript);
  const int last = limits_.rows;
  // Testing `row` first keeps the subtraction in range, and comparing `count` this way avoids
  // overflow in row + count. With 100 rows, row 98 takes at most 3.
  if (row < 1 || count < 1 || row > last || count > last - row + 1)
    BadRows("insert", row, count, last);
  // Goes first because it throws when cells would be pushed off the sheet, before any formula has
  // been rewritten.
  sheets_[sheet]->ShiftRowsDown(row, count);
  // A formula's largest row moves with the rows, and stops at the last row.
  AdjustEverywhere(*this, *nameReaches_, sheet, row, count, &InsertRowsInFormula, [=](int reach) {
    // With 100 rows, inserting 3 at row 5 takes a reach of 10 to 13 and of 99 to 100, and leaves 4
    // alone.
    return reach >= row ? std::min(reach + count, last) : reach;
  });
}

void Workbook::DeleteRows(size_t sheet, int row, int count) {
  if (sheet >= sheets_.size()) throw RuntimeError(ErrorNumber::kSubscript);
  if (row < 1 || count < 1 || row > limits_.rows || count > limits_.rows - row + 1)
    BadRows("delete", row, count, limits_.rows);
  // Formulas in the deleted rows are dropped here, so the rewriting that follows meets only those
  // that remain, at their new rows.
  sheets_[sheet]->RemoveRows(row, count);
  // References into the deleted rows end above them or become #REF!: never further down.
  AdjustEverywhere(*this, *nameReaches_, sheet, row, count, &DeleteRowsInFormula,
                   [=](int reach) { return reach >= row + count ? reach - count : reach; });
}

}  // namespace kq::workbook

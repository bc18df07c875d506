#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/basic/api.h"
#include "platform/workbook/style_table.h"
#include "platform/workbook/workbook_properties.h"
#include "platform/workbook/worksheet.h"

namespace kq::workbook {

class NameReaches;

// The in-memory workbook: what a .xls file holds that the reports use. Beside its sheets and
// styles, it holds its public WorkbookProperties.
class KQ_API Workbook : public WorkbookProperties {
 public:
  // A workbook of the .xls grid unless its file format gives it another.
  explicit Workbook(SheetLimits limits = kXlsLimits);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // The last row and column of every sheet, which its file format sets. SetLimits hands new
  // limits to every sheet; it raises 1004, changing nothing, when a sheet holds something
  // outside them (FirstOutside).
  const SheetLimits& limits() const { return limits_; }
  void SetLimits(const SheetLimits& limits);

  // Sheets in tab order.
  size_t SheetCount() const { return sheets_.size(); }
  Worksheet& Sheet(size_t index) { return *sheets_.at(index); }
  const Worksheet& Sheet(size_t index) const { return *sheets_.at(index); }
  // Index of the sheet with this name, ignoring letter case; -1 when none.
  int FindSheet(const std::string& name) const;
  Worksheet& AddSheet(std::string name);  // at the end
  // The sheet takes the workbook's limits.
  Worksheet& InsertSheet(size_t index, std::unique_ptr<Worksheet> sheet);
  void RemoveSheet(size_t index);
  // A value of the sheet list as it stands, unique in the process and never 0: a new one
  // whenever a sheet is added, inserted or removed, or RenewSheetListRevision is called. Its
  // address stays for the workbook's life, so a handle that keeps the workbook may keep it
  // and know its sheet still sits where it found it while the value is the one it saw.
  const uint64_t& sheetListRevision() const { return sheetListRevision_; }
  // For an owner whose handles must look their sheets up again (the workbook closed).
  void RenewSheetListRevision();

  // Whole-row edits with Excel's meaning across the workbook: the sheet's cells move, and
  // every formula and defined name in every sheet that refers to moved rows follows them;
  // references to deleted rows become #REF!.
  void InsertRows(size_t sheet, int row, int count);
  void DeleteRows(size_t sheet, int row, int count);

  StyleTable styles;
  // What a file held that the model does not (drawings, comments, ...) and what was changed
  // to fit it (a sheet name repaired), one line each; filled when the workbook is read and
  // not written back.
  std::vector<std::string> droppedOnOpen;

 private:
  SheetLimits limits_;
  std::vector<std::unique_ptr<Worksheet>> sheets_;
  uint64_t sheetListRevision_;
  std::unique_ptr<NameReaches> nameReaches_;  // what the row edits know of `names`
};

}  // namespace kq::workbook

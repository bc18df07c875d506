#pragma once
#include <memory>
#include <string>

#include "platform/basic/api.h"
#include "platform/basic/variant.h"
#include "platform/excel/sheet_ref.h"

namespace kq::excel {

// A sheet's print settings. The print area and title rows live in the workbook as the
// sheet's names Print_Area and Print_Titles, so they follow row inserts and deletes.
class KQ_API PageSetup {
 public:
  PageSetup() = default;
  explicit PageSetup(SheetRef sheet);

  // Reads back absolute, e.g. "$A$1:$H$40"; "" when none. Takes A1 addresses (several
  // joined by ","); "" or False clears it. Raises 1004 for a text that is no address.
  std::string PrintArea() const;
  void SetPrintArea(const Variant& area);
  // Reads back "$1:$3"; "" when none. Takes "1:3", "$1:$3" or any address whose rows are
  // meant ("A1:B3"); "" or False clears them.
  std::string PrintTitleRows() const;
  void SetPrintTitleRows(const Variant& rows);

  int PaperSize() const;  // xlPaperA4, ...
  void SetPaperSize(int size);
  int Orientation() const;  // xlPortrait or xlLandscape
  void SetOrientation(int orientation);
  // Without an index, an array of the horizontal and vertical resolution; index 1 or 2
  // gives one of them. Setting takes such an array, or one number for the index given
  // (for both when no index is given).
  Variant PrintQuality(const Variant& index = Variant()) const;
  void SetPrintQuality(const Variant& value, const Variant& index = Variant());
  // A percentage from 10 to 400, or False when the sheet is fitted to pages.
  Variant Zoom() const;
  void SetZoom(const Variant& zoom);
  void SetFitToPagesWide(int pages);
  void SetFitToPagesTall(int pages);

 private:
  SheetRef sheet_;
};

}  // namespace kq::excel

/*
 * Reads and writes a sheet's page settings, which live in two places. The print area and title
 * rows are formulas of defined names in the workbook model, found by name and by the sheet's index
 * as scope; setters build them from checked, absolute references, and getters strip the sheet name
 * again. Paper size, orientation, resolution, zoom and page fitting are fields of the worksheet's
 * own pageSetup. Setters check a value before they store it, so a refused one leaves the old
 * setting in place.
 */
#include "platform/excel/page_setup.h"

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/excel/application.h"
#include "platform/excel/constants.h"
#include "platform/excel/open_workbook.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/reference_edit.h"

namespace kq::excel {
namespace {

constexpr const char* kPrintArea = "Print_Area";
constexpr const char* kPrintTitles = "Print_Titles";

// Never returns, which is why PrintQuality can end with a call to it and no return value.
[[noreturn]] void Bad(const char* member, const std::string& why) {
  throw RuntimeError(ErrorNumber::kApplication, std::string(member) + ": " + why);
}

// The references of an address list "A1:B2,D4" (an optional sheet prefix naming this sheet
// is allowed); raises 1004 naming `member` otherwise.
std::vector<workbook::Reference> ReadAddresses(const char* member, const std::string& text,
                                               const workbook::Worksheet& on) {
  const std::string& sheet = on.name();
  std::optional<std::vector<workbook::FormulaToken>> tokens = workbook::TokenizeFormula(text, on.limits());
  if (!tokens) Bad(member, "\"" + text + "\" is not an A1 address.");
  std::vector<workbook::Reference> refs;
  // References and separators must alternate, and this flag says which is due. "A1,,B2" fails at
  // the second comma, "A1 B2" at the second reference, and "A1," after the loop, because a
  // reference is still due there.
  bool expectRef = true;
  for (const workbook::FormulaToken& t : *tokens) {
    if (t.kind == workbook::FormulaTokenKind::Space) continue;
    if (expectRef && t.kind == workbook::FormulaTokenKind::Reference && !t.ref.deleted &&
        (!t.ref.sheet || EqualsIgnoringAsciiCase(*t.ref.sheet, sheet))) {
      refs.push_back(t.ref);
      expectRef = false;
    } else if (!expectRef && t.kind == workbook::FormulaTokenKind::Separator) {
      expectRef = true;
    } else {
      Bad(member, "\"" + text + "\" is not an A1 address of this sheet.");
    }
  }
  if (refs.empty() || expectRef) Bad(member, "\"" + text + "\" is not an A1 address.");
  return refs;
}

// Writes the sheet's own spelling of its name over a missing prefix or one in other letter case. A
// row or column of 0 is absent from the reference, so it gets no absolute mark: A:C becomes $A:$C.
void MakeAbsolute(workbook::Reference& ref, const std::string& sheet) {
  ref.sheet = sheet;
  auto abs = [](workbook::RefPoint& p) {
    if (p.row) p.absRow = true;
    if (p.column) p.absColumn = true;
  };
  abs(ref.first);
  if (ref.last) abs(*ref.last);
}

// An empty list gives an empty string, which PutName takes as an order to remove the name.
std::string Join(const std::vector<workbook::Reference>& refs) {
  std::string out;
  for (const workbook::Reference& r : refs) {
    if (!out.empty()) out += ',';
    out += workbook::FormatReference(r);
  }
  return out;
}

// False, Empty and an empty string clear a setting. True does not, nor does the number 0.
bool ClearsSetting(const Variant& v) {
  if (v.type() == VarType::Boolean) return !v.ToBool();
  return v.IsEmpty() || (v.type() == VarType::String && v.ToString().empty());
}

}  // namespace

PageSetup::PageSetup(SheetRef sheet) : sheet_(std::move(sheet)) {}

namespace {

// The same name may exist once per sheet, so scope and name must both match. The result points
// into the book's own list: use it before names are added or removed.
workbook::DefinedName* FindName(workbook::Workbook& book, int scope, const char* name) {
  for (workbook::DefinedName& n : book.names)
    if (n.sheetScope == scope && EqualsIgnoringAsciiCase(n.name, name)) return &n;
  return nullptr;
}

// An empty formula removes the name, and does nothing when there is none. Otherwise an existing
// entry keeps its other fields and only its formula changes; a new entry is added when none is
// found.
void PutName(workbook::Workbook& book, int scope, const char* name, const std::string& formula) {
  if (formula.empty()) {
    std::erase_if(book.names, [&](const workbook::DefinedName& n) {
      return n.sheetScope == scope && EqualsIgnoringAsciiCase(n.name, name);
    });
    return;
  }
  if (workbook::DefinedName* n = FindName(book, scope, name)) {
    n->formula = formula;
    return;
  }
  book.names.push_back(workbook::DefinedName{name, scope, formula, false, true});
}

// The name's references without their sheet, as automation reads them back.
std::string Unqualified(const std::string& formula, const workbook::SheetLimits& limits) {
  std::optional<std::vector<workbook::FormulaToken>> tokens = workbook::TokenizeFormula(formula, limits);
  // A formula the lexer cannot read is returned as stored, sheet names included.
  if (!tokens) return formula;
  for (workbook::FormulaToken& t : *tokens)
    if (t.kind == workbook::FormulaTokenKind::Reference) t.ref.sheet.reset();
  return workbook::FormatFormula(*tokens);
}

}  // namespace

std::string PageSetup::PrintArea() const {
  int scope = static_cast<int>(sheet_.Index());
  const workbook::DefinedName* n = FindName(*sheet_.book()->model, scope, kPrintArea);
  return n ? Unqualified(n->formula, sheet_.book()->model->limits()) : "";
}

// On a sheet named Data, "a1:B2,D4" is stored as Data!$A$1:$B$2,Data!$D$4 and read back by
// PrintArea as $A$1:$B$2,$D$4.
void PageSetup::SetPrintArea(const Variant& area) {
  workbook::Worksheet& sheet = sheet_.Sheet();
  int scope = static_cast<int>(sheet_.Index());
  if (ClearsSetting(area)) {
    PutName(*sheet_.book()->model, scope, kPrintArea, "");
    return;
  }
  std::vector<workbook::Reference> refs = ReadAddresses("PrintArea", area.ToString(), sheet);
  for (workbook::Reference& r : refs) MakeAbsolute(r, sheet.name());
  PutName(*sheet_.book()->model, scope, kPrintArea, Join(refs));
}

std::string PageSetup::PrintTitleRows() const {
  int scope = static_cast<int>(sheet_.Index());
  const workbook::DefinedName* n = FindName(*sheet_.book()->model, scope, kPrintTitles);
  if (!n) return "";
  std::optional<std::vector<workbook::FormulaToken>> tokens =
      workbook::TokenizeFormula(n->formula, sheet_.book()->model->limits());
  if (!tokens) return "";
  // The name may hold title columns as well. Column 0 picks out the whole-row references, and the
  // first live one is the answer.
  for (const workbook::FormulaToken& t : *tokens)
    if (t.kind == workbook::FormulaTokenKind::Reference && !t.ref.deleted &&
        t.ref.first.column == 0) {
      workbook::Reference r = t.ref;
      r.sheet.reset();
      return workbook::FormatReference(r);
    }
  return "";
}

void PageSetup::SetPrintTitleRows(const Variant& rows) {
  workbook::Worksheet& sheet = sheet_.Sheet();
  int scope = static_cast<int>(sheet_.Index());
  // Title columns share the name and stay as they are; parts that became #REF! when their
  // rows were deleted go, and a name left with nothing is removed.
  std::vector<workbook::Reference> kept;
  // Row 0 marks whole columns, the only parts carried over. The old title rows are left out here,
  // so the new ones replace them and do not add to them.
  if (const workbook::DefinedName* n = FindName(*sheet_.book()->model, scope, kPrintTitles)) {
    if (auto tokens = workbook::TokenizeFormula(n->formula, sheet.limits()))
      for (const workbook::FormulaToken& t : *tokens)
        if (t.kind == workbook::FormulaTokenKind::Reference && !t.ref.deleted &&
            t.ref.first.row == 0)
          kept.push_back(t.ref);
  }
  if (!ClearsSetting(rows)) {
    std::string text = rows.ToString();
    std::vector<workbook::Reference> refs = ReadAddresses("PrintTitleRows", text, sheet);
    // Exactly one reference is allowed, and it must have rows: "A:C" is refused, while "A2:C4"
    // passes and stands for rows 2 to 4.
    if (refs.size() != 1 || refs[0].first.row == 0)
      Bad("PrintTitleRows", "\"" + text + "\" does not name rows.");
    // A single row is both first and last. "3:1" is turned round, so the name holds $1:$3.
    int first = refs[0].first.row, last = refs[0].last ? refs[0].last->row : first;
    if (first > last) std::swap(first, last);
    workbook::Reference titles{
        sheet.name(), {first, 0, true, false}, workbook::RefPoint{last, 0, true, false}, false};
    kept.push_back(titles);
  }
  // The name is written only now, after the new rows have passed their checks; a bad address
  // leaves the old titles untouched.
  PutName(*sheet_.book()->model, scope, kPrintTitles, Join(kept));
}

int PageSetup::PaperSize() const { return sheet_.Sheet().pageSetup.paperSize; }

// The range is the only test, so sizes without a constant in constants.h are accepted too.
void PageSetup::SetPaperSize(int size) {
  if (size < 1 || size > 255) Bad("PaperSize", std::to_string(size) + " is not a paper size.");
  sheet_.Sheet().pageSetup.paperSize = static_cast<uint16_t>(size);
}

int PageSetup::Orientation() const { return sheet_.Sheet().pageSetup.landscape ? xlLandscape : xlPortrait; }

void PageSetup::SetOrientation(int orientation) {
  // The model keeps just a landscape flag, so any third value has to be refused here or it would
  // be stored as portrait.
  if (orientation != xlPortrait && orientation != xlLandscape)
    Bad("Orientation", std::to_string(orientation) + " is neither xlPortrait (1) nor xlLandscape (2).");
  sheet_.Sheet().pageSetup.landscape = orientation == xlLandscape;
}

Variant PageSetup::PrintQuality(const Variant& index) const {
  const workbook::PageSetup& p = sheet_.Sheet().pageSetup;
  // Without an index both resolutions come back as an array, horizontal first, in the order
  // SetPrintQuality takes them.
  if (index.IsEmpty())
    return Variant(Variant::Array{Variant(static_cast<int32_t>(p.horizontalDpi)),
                                  Variant(static_cast<int32_t>(p.verticalDpi))});
  int i = index.ToInt32();
  if (i == 1) return Variant(static_cast<int32_t>(p.horizontalDpi));
  if (i == 2) return Variant(static_cast<int32_t>(p.verticalDpi));
  Bad("PrintQuality", "the index is 1 (horizontal) or 2 (vertical).");
}

void PageSetup::SetPrintQuality(const Variant& value, const Variant& index) {
  workbook::PageSetup& p = sheet_.Sheet().pageSetup;
  auto dpi = [](const Variant& v) {
    int32_t d = v.ToInt32();
    // The upper bound is the largest value a uint16_t holds; a greater one would wrap in the cast
    // below.
    if (d < 1 || d > 65535) Bad("PrintQuality", std::to_string(d) + " is not a resolution.");
    return static_cast<uint16_t>(d);
  };
  if (value.type() == VarType::Array) {
    const Variant::Array& a = value.ToArray();
    if (a.empty() || a.size() > 2) Bad("PrintQuality", "give one or two resolutions.");
    // Both elements are checked before either is stored, so a bad second one changes nothing. An
    // array of one sets the horizontal resolution and keeps the vertical; `index` plays no part
    // for arrays.
    uint16_t h = dpi(a[0]), v = a.size() > 1 ? dpi(a[1]) : p.verticalDpi;
    p.horizontalDpi = h;
    p.verticalDpi = v;
    return;
  }
  uint16_t d = dpi(value);
  // Unlike an array of one, a single number without an index sets both directions: 600 gives 600
  // by 600, while an array holding just 600 leaves the vertical value alone.
  if (index.IsEmpty()) {
    p.horizontalDpi = p.verticalDpi = d;
    return;
  }
  int i = index.ToInt32();
  if (i == 1)
    p.horizontalDpi = d;
  else if (i == 2)
    p.verticalDpi = d;
  else
    Bad("PrintQuality", "the index is 1 (horizontal) or 2 (vertical).");
}

Variant PageSetup::Zoom() const {
  const workbook::PageSetup& p = sheet_.Sheet().pageSetup;
  if (p.fitToPage) return Variant(false);
  return Variant(static_cast<int32_t>(p.scale));
}

// A Boolean must be caught before the conversion to a number. False turns page fitting on and
// leaves the scale stored: after 85 and then False, Zoom reads False while scale is still 85. A
// percentage stores the scale and turns fitting off.
void PageSetup::SetZoom(const Variant& zoom) {
  workbook::PageSetup& p = sheet_.Sheet().pageSetup;
  if (zoom.type() == VarType::Boolean) {
    if (zoom.ToBool()) Bad("Zoom", "True is not a zoom; give a percentage or False.");
    p.fitToPage = true;
    return;
  }
  int32_t z = zoom.ToInt32();
  if (z < 10 || z > 400) Bad("Zoom", std::to_string(z) + " is not a percentage from 10 to 400.");
  p.scale = static_cast<uint16_t>(z);
  p.fitToPage = false;
}

// Stores the count alone and leaves fitToPage as it is; SetZoom with False is what turns fitting
// on. 0 is accepted.
void PageSetup::SetFitToPagesWide(int pages) {
  if (pages < 0 || pages > 32767) Bad("FitToPagesWide", std::to_string(pages) + " pages.");
  sheet_.Sheet().pageSetup.fitWidth = static_cast<uint16_t>(pages);
}

// The height follows the same rules as the width and is set independently of it.
void PageSetup::SetFitToPagesTall(int pages) {
  if (pages < 0 || pages > 32767) Bad("FitToPagesTall", std::to_string(pages) + " pages.");
  sheet_.Sheet().pageSetup.fitHeight = static_cast<uint16_t>(pages);
}

}  // namespace kq::excel

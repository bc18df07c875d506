/*
 * Writes a workbook as a package: it checks the sheets, calculates the formulas, then writes the
 * parts one by one into the ZipWriter. Sheet numbers tie the parts together: sheet i is
 * sheet(i+1).xml in the content types and relationships, and rId(i+1) in the workbook part, so
 * these must change together. Shared strings follow the sheets, which work on the same
 * WriteContext.
 */
#include "platform/xlsx/workbook_writer.h"

#include "platform/basic/runtime_error.h"
#include "platform/workbook/calc/formula_results.h"
#include "platform/workbook/sheet_name.h"
#include "platform/xlsx/namespaces.h"
#include "platform/xlsx/write_context.h"
#include "platform/xlsx/xml_writer.h"

namespace kq::xlsx {
namespace {

[[noreturn]] void Refuse(const std::string& why) {
  throw RuntimeError(ErrorNumber::kApplication, "Cannot write the workbook: " + why);
}

// Measures names in UTF-16 units, as the length limit does, so a character outside the basic plane
// counts 2.
size_t Utf16Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  return n;
}

void ContentTypes(const workbook::Workbook& book, ZipWriter& zip) {
  XmlWriter w(zip, "[Content_Types].xml");
  w.Open("Types").Attr("xmlns", uri::kContentTypes);
  // Defaults give the type by file extension, which is enough for relationships and images. Parts
  // that are plain "xml" by extension need an Override with their own type.
  w.Open("Default").Attr("Extension", "rels").Attr("ContentType", "application/vnd.openxmlformats-package.relationships+xml").Close();
  w.Open("Default").Attr("Extension", "xml").Attr("ContentType", "application/xml").Close();
  for (const char* image : {"png", "jpeg", "bmp"})
    w.Open("Default").Attr("Extension", image).Attr("ContentType", std::string("image/") + image).Close();
  w.Open("Default").Attr("Extension", "vml").Attr("ContentType", "application/vnd.openxmlformats-officedocument.vmlDrawing").Close();
  auto override = [&](const std::string& part, const std::string& type) {
    w.Open("Override").Attr("PartName", part).Attr("ContentType", std::string(uri::kTypePrefix) + type).Close();
  };
  override("/xl/workbook.xml", "sheet.main+xml");
  for (size_t i = 0; i < book.SheetCount(); ++i) {
    override("/xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", "worksheet+xml");
    // Comments and drawings take their sheet's number, not a count of their own: if just the third
    // sheet has comments, the part is comments3.xml.
    if (!book.Sheet(i).comments.empty()) override("/xl/comments" + std::to_string(i + 1) + ".xml", "comments+xml");
    if (!book.Sheet(i).pictures.empty())
      w.Open("Override")
          .Attr("PartName", "/xl/drawings/drawing" + std::to_string(i + 1) + ".xml")
          .Attr("ContentType", "application/vnd.openxmlformats-officedocument.drawing+xml")
          .Close();
  }
  override("/xl/styles.xml", "styles+xml");
  override("/xl/sharedStrings.xml", "sharedStrings+xml");
  w.Finish();
}

// Ids follow the list order from rId1. WorkbookPart does not look ids up but relies on this, so
// the order of the list matters.
void Relationships(ZipWriter& zip, const std::string& part,
                   const std::vector<std::pair<std::string, std::string>>& typeAndTarget) {
  XmlWriter w(zip, part);
  w.Open("Relationships").Attr("xmlns", uri::kPackageRelationships);
  for (size_t i = 0; i < typeAndTarget.size(); ++i)
    w.Open("Relationship")
        .Attr("Id", "rId" + std::to_string(i + 1))
        .Attr("Type", std::string(uri::kRelationshipType) + typeAndTarget[i].first)
        .Attr("Target", typeAndTarget[i].second)
        .Close();
  w.Finish();
}

void WorkbookPart(const workbook::Workbook& book, ZipWriter& zip) {
  XmlWriter w(zip, "xl/workbook.xml");
  w.Open("workbook").Attr("xmlns", uri::kMain).Attr("xmlns:r", uri::kRelationships);
  w.Open("workbookPr");
  if (book.date1904) w.Attr("date1904", "1");
  w.Close();
  const int count = int(book.SheetCount());
  w.Open("bookViews").Open("workbookView");
  // 0 is what a reader assumes, so it is left out, and so is an index past the last sheet.
  if (book.firstVisibleTab > 0 && book.firstVisibleTab < count) w.Attr("firstSheet", book.firstVisibleTab);
  if (book.activeSheet > 0 && book.activeSheet < count) w.Attr("activeTab", book.activeSheet);
  w.Close().Close();
  w.Open("sheets");
  for (int i = 0; i < count; ++i) {
    const workbook::Worksheet& s = book.Sheet(size_t(i));
    w.Open("sheet").Attr("name", s.name()).Attr("sheetId", i + 1);
    if (s.hidden) w.Attr("state", "hidden");
    w.Attr("r:id", "rId" + std::to_string(i + 1)).Close();
  }
  w.Close();
  if (!book.names.empty()) {
    w.Open("definedNames");
    for (const workbook::DefinedName& n : book.names) {
      if (n.sheetScope >= count) Refuse("the defined name \"" + n.name + "\" belongs to no sheet");
      w.Open("definedName").Attr("name", n.builtin ? "_xlnm." + n.name : n.name);
      // A negative scope means the whole workbook and writes no attribute. Otherwise the value is
      // the sheet's position counted from 0, unlike sheetId, which starts at 1.
      if (n.sheetScope >= 0) w.Attr("localSheetId", n.sheetScope);
      if (n.hidden) w.Attr("hidden", "1");
      std::string_view formula = n.formula;
      // The file holds formulas without the leading "=", so one kept in the model is cut off here.
      if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
      w.Text(formula).Close();
    }
    w.Close();
  }
  // Readers that calculate do so on opening; those that do not find the results saved here.
  w.Open("calcPr").Attr("calcId", "191029").Attr("fullCalcOnLoad", "1").Close();
  w.Finish();
}

}  // namespace

void WriteWorkbook(const workbook::Workbook& book, ZipWriter& zip) {
  if (book.SheetCount() == 0) Refuse("it has no sheet");
  // Names are checked before the first part is begun, so a workbook refused here has put nothing
  // in the archive.
  for (size_t i = 0; i < book.SheetCount(); ++i) {
    const std::string& name = book.Sheet(i).name();
    const size_t length = Utf16Length(name);
    if (length == 0 || length > size_t(workbook::kMaxSheetNameLength))
      Refuse("the sheet name \"" + name + "\" must have 1 to 31 characters");
  }
  // The context keeps a pointer to these results, so they must live until the last sheet is
  // written.
  const workbook::FormulaResults results = workbook::CalculateFormulas(book);
  WriteContext ctx;
  ctx.book = &book;
  ctx.results = &results;

  ContentTypes(book, zip);
  Relationships(zip, "_rels/.rels", {{"officeDocument", "xl/workbook.xml"}});
  std::vector<std::pair<std::string, std::string>> rels;
  // Worksheets come first so that their ids match the sheet positions. With two sheets they are
  // rId1 and rId2, the styles rId3 and the shared strings rId4.
  for (size_t i = 0; i < book.SheetCount(); ++i) rels.emplace_back("worksheet", "worksheets/sheet" + std::to_string(i + 1) + ".xml");
  rels.emplace_back("styles", "styles.xml");
  rels.emplace_back("sharedStrings", "sharedStrings.xml");
  Relationships(zip, "xl/_rels/workbook.xml.rels", rels);
  WorkbookPart(book, zip);
  WriteStyles(book, zip);
  for (size_t i = 0; i < book.SheetCount(); ++i) WriteSheet(ctx, i, zip);
  WriteSharedStrings(ctx, zip);
  zip.Finish();
}

// Builds the whole package in memory and returns its bytes; the call above has already finished
// the archive when Join runs.
std::string WriteWorkbook(const workbook::Workbook& book) {
  ZipWriter zip;
  WriteWorkbook(book, zip);
  return zip.Join();
}

}  // namespace kq::xlsx

/*
 * Builds a Workbook from a package. WorkbookPartReader gathers the sheet list, defined names and
 * flags; ReadWorkbook then finds the other parts through relationships and reads styles, shared
 * strings and worksheets in that order. A ReadContext carries the archive, the book and the list
 * of dropped features through these steps. Tabs and names are settled last, because they refer to
 * sheets by file position and need the finished map to model positions.
 */
#include "platform/xlsx/workbook_reader.h"

#include <cstring>
#include <unordered_set>

#include "platform/basic/ascii_case.h"
#include "platform/workbook/sheet_name.h"
#include "platform/xlsx/format_error.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/read_context.h"
#include "platform/xlsx/text_decoding.h"
#include "platform/xlsx/xml_reader.h"

namespace kq::xlsx {
namespace {

struct SheetEntry {
  std::string name;
  std::string relId;
  std::string state;
};

struct NameEntry {
  std::string name;
  // -1 means the name belongs to the whole workbook.
  long localSheet = -1;
  bool hidden = false;
  std::string formula;
};

// Just collects what the part says. Ids and sheet positions are resolved by ReadWorkbook once
// parsing is over.
class WorkbookPartReader : public XmlHandler {
 public:
  void Start(Ns ns, std::string_view local, const XmlAttributes& a) override {
    if (ns != Ns::Main) return;
    if (local == "sheet") {
      SheetEntry s;
      if (const char* name = a.Find("name")) s.name = DecodeEscapedText(name);
      if (const char* id = a.Find("id", Ns::Relationships)) s.relId = id;
      if (const char* state = a.Find("state")) s.state = state;
      sheets.push_back(std::move(s));
    } else if (local == "workbookPr") {
      date1904 = ParseBool(a.Find("date1904"), false);
    } else if (local == "workbookView" && !viewSeen) {
      viewSeen = true;
      activeTab = ParseLong(a.Find("activeTab"), 0, 0, 65535);
      firstSheet = ParseLong(a.Find("firstSheet"), 0, 0, 65535);
    } else if (local == "definedName") {
      NameEntry n;
      if (const char* name = a.Find("name")) n.name = name;
      n.localSheet = ParseLong(a.Find("localSheetId"), -1, -1, 65535);
      n.hidden = ParseBool(a.Find("hidden"), false);
      names.push_back(std::move(n));
      inName = true;
    } else if (local == "workbookProtection") {
      if (ParseBool(a.Find("lockStructure"), false) || ParseBool(a.Find("lockWindows"), false))
        protectedStructure = true;
    } else if (local == "externalReference") {
      externalReferences = true;
    } else if (local == "pivotCache") {
      pivotCaches = true;
    }
  }
  void End(Ns ns, std::string_view local) override {
    if (ns == Ns::Main && local == "definedName") inName = false;
  }
  void Text(std::string_view text) override {
    // The formula may arrive in several pieces, so it is appended. Start sets inName after adding
    // the entry, so back() always has one.
    if (inName) names.back().formula.append(text);
  }

  std::vector<SheetEntry> sheets;
  std::vector<NameEntry> names;
  bool date1904 = false;
  bool viewSeen = false;
  long activeTab = 0, firstSheet = 0;
  bool inName = false;
  bool protectedStructure = false, externalReferences = false, pivotCaches = false;
};

// Counts UTF-16 units by looking at lead bytes: a two-byte "é" counts 1, a four-byte emoji 2, for
// its surrogate pair.
size_t Utf16Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) == 0x80) continue;
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

}  // namespace

std::unique_ptr<workbook::Workbook> ReadWorkbook(std::span<const uint8_t> bytes) {
  ZipReader zip(bytes);
  auto book = std::make_unique<workbook::Workbook>(workbook::kXlsxLimits);
  ReadContext ctx;
  ctx.zip = &zip;
  ctx.book = book.get();

  std::string workbookPart;
  const std::vector<Relationship> packageRels = ReadRelationships(zip, "");
  // The package relationship decides where the workbook part is; the customary path is tried if
  // that is absent or leads to no part.
  if (const Relationship* r = FindByType(packageRels, "officeDocument")) workbookPart = r->target;
  if (workbookPart.empty() || !zip.Has(workbookPart)) {
    if (!zip.Has("xl/workbook.xml")) throw FormatError("it holds no workbook part (is it an Office Open XML workbook?)");
    workbookPart = "xl/workbook.xml";
  }
  WorkbookPartReader wb;
  ParseXmlPart(zip, workbookPart, wb);
  const std::vector<Relationship> rels = ReadRelationships(zip, workbookPart);
  ctx.date1904 = wb.date1904;
  book->date1904 = wb.date1904;

  // Gives an empty path when there is no such relationship or its part is not in the archive.
  auto target = [&](std::string_view type) {
    const Relationship* r = FindByType(rels, type);
    return r && zip.Has(r->target) ? r->target : std::string();
  };
  ReadStyles(ctx, target("styles"), target("theme"));
  if (std::string strings = target("sharedStrings"); !strings.empty()) ReadSharedStrings(ctx, strings);
  if (wb.protectedStructure) ctx.Drop("workbook structure protection");
  if (wb.externalReferences) ctx.Drop("links to other workbooks");
  if (wb.pivotCaches) ctx.Drop("pivot tables");
  if (zip.Has("xl/vbaProject.bin")) ctx.Drop("macros (VBA project)");

  // Maps a sheet's position in the file to its position in the model, -1 if not kept. A worksheet,
  // a chart sheet and a worksheet give 0, -1, 1.
  std::vector<int> modelIndex(wb.sheets.size(), -1);
  std::unordered_set<std::string> taken;
  for (size_t i = 0; i < wb.sheets.size(); ++i) {
    SheetEntry& s = wb.sheets[i];
    if (s.name.empty()) throw FormatError("sheet " + std::to_string(i + 1) + " has an empty name");
    if (size_t length = Utf16Length(s.name); length > size_t(workbook::kMaxSheetNameLength))
      throw FormatError("sheet \"" + s.name + "\" has a name of " + std::to_string(length) + " characters, more than " +
                        std::to_string(workbook::kMaxSheetNameLength));
    const Relationship* r = FindById(rels, s.relId);
    if (!r) throw FormatError("sheet \"" + s.name + "\" names no part of the package");
    if (r->type != "worksheet") {
      ctx.Drop((r->type == "chartsheet" ? "chart sheet" : r->type == "dialogsheet" ? "dialog sheet" : r->type == "macrosheet" ? "macro sheet" : "sheet") +
               std::string(" \"") + s.name + "\"");
      continue;
    }
    std::string name = workbook::RepairedSheetName(s.name);
    std::string lower;
    // Sheet names must differ by more than case, so lower-cased forms are compared, folding ASCII
    // letters. The first round tries the repaired name itself, later ones number it from 2. Each
    // candidate starts from the repaired name, so numbers do not pile up.
    for (int n = 2;; ++n) {
      lower.clear();
      for (char c : name) lower.push_back(AsciiLower(c));
      if (taken.insert(lower).second) break;
      name = workbook::NumberedSheetName(workbook::RepairedSheetName(s.name), n);
    }
    if (name != s.name) ctx.Drop("sheet name \"" + s.name + "\" changed to \"" + name + "\"");
    // Taken before AddSheet, when the count is still the new sheet's index.
    modelIndex[i] = int(book->SheetCount());
    workbook::Worksheet& sheet = book->AddSheet(name);
    sheet.hidden = !s.state.empty() && s.state != "visible";
    if (s.state == "veryHidden") ctx.Drop("sheet \"" + name + "\" very hidden (kept hidden)");
    ReadSheet(ctx, r->target, sheet);
  }
  if (book->SheetCount() == 0) throw FormatError("the workbook holds no worksheet");

  auto modelSheet = [&](long fileIndex) {
    return fileIndex >= 0 && size_t(fileIndex) < modelIndex.size() ? modelIndex[size_t(fileIndex)] : -1;
  };
  // If the tab's sheet was not kept, the -1 becomes 0 and the first sheet is used.
  book->activeSheet = std::max(modelSheet(wb.activeTab), 0);
  book->firstVisibleTab = std::max(modelSheet(wb.firstSheet), 0);
  for (const NameEntry& n : wb.names) {
    if (n.name.empty() || n.formula.empty()) continue;
    workbook::DefinedName d;
    d.hidden = n.hidden;
    d.formula = n.formula;
    if (n.formula.front() == '=') d.formula.erase(0, 1);
    // Built-in names carry this six-character prefix in the file: "_xlnm.Print_Area" becomes
    // "Print_Area" with builtin set.
    if (n.name.rfind("_xlnm.", 0) == 0) {
      d.name = n.name.substr(6);
      d.builtin = true;
    } else {
      d.name = n.name;
    }
    if (n.localSheet >= 0) {
      // The file counts sheets that were dropped too, so the scope goes through the map. A name
      // whose sheet is gone is reported and left out, as it would otherwise widen to the whole
      // workbook.
      d.sheetScope = modelSheet(n.localSheet);
      if (d.sheetScope < 0) {
        ctx.Drop("defined name \"" + n.name + "\" of a sheet that is not kept");
        continue;
      }
    }
    book->names.push_back(std::move(d));
  }
  book->droppedOnOpen = std::move(ctx.dropped);
  return book;
}

}  // namespace kq::xlsx

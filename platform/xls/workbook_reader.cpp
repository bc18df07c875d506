#include "platform/xls/workbook_reader.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/sheet_name.h"
#include "platform/xls/biff_string.h"
#include "platform/xls/byte_order.h"
#include "platform/xls/compound_file_reader.h"
#include "platform/xls/format_error.h"
#include "platform/xls/formula_decoder.h"
#include "platform/xls/formula_encoder.h"
#include "platform/workbook/builtin_number_formats.h"
#include "platform/xls/read_context.h"
#include "platform/xls/record_ids.h"
#include "platform/xls/record_reader.h"
#include "platform/xls/shared_strings.h"
#include "platform/xls/unicode_text.h"

namespace kq::xls {
namespace {

constexpr const char* kBuiltinNames[] = {
    "Consolidate_Area", "Auto_Open",     "Auto_Close",    "Extract",         "Database",
    "Criteria",         "Print_Area",    "Print_Titles",  "Recorder",        "Data_Form",
    "Auto_Activate",    "Auto_Deactivate", "Sheet_Title", "_FilterDatabase"};

struct BoundSheet {
  uint32_t offset;
  uint8_t state;
  uint8_t type;
  std::string name;
};

struct RawName {
  uint16_t flags;
  uint16_t sheetTab;  // 1-based, 0 for the workbook
  std::string name;
  bool builtin;
  std::vector<uint8_t> tokens;
  std::vector<uint8_t> extra;
};

// BIFF2 to BIFF4 files are bare record streams without a compound file.
void RefuseBareStream(const ByteSource& file) {
  if (file.size() >= 4) {
    uint8_t head[4];
    file.Read(0, head);
    uint16_t type = LoadU16(head);
    if (type == 0x0009 || type == 0x0209 || type == 0x0409)
      throw FormatError("it is an Excel 2.x-4.0 file (BIFF2-4), older than Excel 97-2003 (BIFF8)");
    if (type == 0x0809)
      throw FormatError("it is a bare BIFF record stream without the compound file around it");
  }
  throw FormatError("it is not an Excel 97-2003 workbook (no OLE2 compound file signature)");
}

std::string Folded(std::string s) {
  for (char& c : s) c = AsciiLower(c);
  return s;
}

// `name`, or "name (n)" with the first n that no sheet before it has taken, ignoring case.
std::string UniqueName(const std::string& name, std::unordered_set<std::string>& taken,
                       std::unordered_map<std::string, int>& nextNumber) {
  std::string candidate = name;
  int& n = nextNumber.try_emplace(Folded(name), 2).first->second;
  while (!taken.insert(Folded(candidate)).second) candidate = workbook::NumberedSheetName(name, n++);
  return candidate;
}

// A sheet's filter buttons cover the range of its built-in name _FilterDatabase, which the
// filter then holds: the name is written again from the filter, wherever the sheet goes.
void TakeFilterRanges(workbook::Workbook& book, ReadContext& ctx) {
  for (size_t i = 0; i < book.SheetCount(); ++i) {
    workbook::Worksheet& sheet = book.Sheet(i);
    if (!sheet.autoFilter) continue;
    auto name = std::find_if(book.names.begin(), book.names.end(), [&](const workbook::DefinedName& n) {
      return n.builtin && n.name == "_FilterDatabase" && n.sheetScope == int(i);
    });
    std::optional<workbook::CellRange> area;
    if (name != book.names.end()) {
      auto tokens = workbook::TokenizeFormula(name->formula, book.limits());
      if (tokens && tokens->size() == 1 && (*tokens)[0].kind == workbook::FormulaTokenKind::Reference) {
        const workbook::Reference& ref = (*tokens)[0].ref;
        const workbook::RefPoint last = ref.last.value_or(ref.first);
        if (!ref.deleted && ref.first.row > 0 && ref.first.column > 0 && last.row >= ref.first.row &&
            last.column >= ref.first.column)
          area = workbook::CellRange{ref.first.row, ref.first.column, last.row, last.column};
      }
    }
    if (!area) {
      ctx.Drop("sheet \"" + sheet.name() + "\": filter buttons (their range is not named)");
      sheet.autoFilter.reset();
      continue;
    }
    sheet.autoFilter->area = *area;
    std::erase_if(sheet.autoFilter->columns,
                  [&](const workbook::FilterColumn& c) { return c.column < 0 || c.column >= area->columns(); });
    book.names.erase(name);
  }
}

}  // namespace

workbook::Font ReadContext::FontAt(uint16_t index) const {
  size_t at = index >= 4 ? size_t(index) - 1 : index;  // font 4 does not exist
  if (index != 4 && at < fonts.size()) return fonts[at];
  return fonts.empty() ? workbook::Font{} : fonts[0];
}

workbook::TextRuns ReadContext::RunsOf(const std::string& text, const std::vector<FileRun>& runs,
                                       const workbook::Font& cellFont) const {
  workbook::TextRuns out;
  for (const FileRun& r : runs) {
    const size_t start = Utf8OffsetOfUnit(text, r.first);
    if (start >= text.size()) break;
    if (!out.empty() && start < out.back().start) continue;  // out of order: no run
    if (!out.empty() && start == out.back().start) out.pop_back();  // the later one counts
    workbook::Font font = FontAt(r.font);
    if (font == (out.empty() ? cellFont : out.back().font)) continue;
    out.push_back({uint32_t(start), std::move(font)});
  }
  return out;
}

workbook::CellStyle ReadContext::StyleFromXf(const XfRecord& x) const {
  workbook::CellStyle s;
  s.font = FontAt(x.font);
  if (auto it = formats.find(x.format); it != formats.end()) s.numberFormat = it->second;
  else s.numberFormat = workbook::BuiltinNumberFormat(x.format).value_or("General");
  s.alignment = x.alignment;
  s.borders = x.borders;
  s.fill = x.fill;
  s.protection = x.protection;
  return s;
}

workbook::StyleId ReadContext::StyleOfXf(uint16_t xf) {
  if (xf >= xfs.size()) xf = xfs.size() > 15 ? 15 : 0;
  if (xfs.empty()) return 0;
  if (xfStyles.size() != xfs.size()) xfStyles.assign(xfs.size(), std::nullopt);
  if (xfStyles[xf]) return *xfStyles[xf];
  workbook::StyleId id = book->styles.Intern(StyleFromXf(xfs[xf]));
  xfStyles[xf] = id;
  return id;
}

std::optional<std::string> ReadContext::Unwritable(const std::string& formula, bool name) const {
  std::vector<uint8_t> constants;
  try {
    EncodeFormula(formula, writingLinks, name ? FormulaUse::Name : FormulaUse::Cell, &constants);
  } catch (const RuntimeError& e) {
    return e.description();
  }
  return std::nullopt;
}

std::unique_ptr<workbook::Workbook> ReadWorkbook(std::span<const uint8_t> file) {
  return ReadWorkbook(MemorySource(file));
}

std::unique_ptr<workbook::Workbook> ReadWorkbook(const ByteSource& file) {
  if (!CompoundFileReader::HasSignature(file)) RefuseBareStream(file);
  CompoundFileReader cfb(file);
  auto stream = cfb.ReadStream("Workbook");
  if (!stream) {
    if (cfb.ReadStream("Book"))
      throw FormatError("it is an Excel 5.0/95 workbook (BIFF5), older than Excel 97-2003 (BIFF8)");
    // A password-protected .xlsx travels inside a compound file.
    for (const CompoundFileReader::Entry& e : cfb.RootEntries())
      if (e.name == "EncryptedPackage")
        throw FormatError("it is an encrypted .xlsx workbook (protected by a password to open), which cannot be read");
    throw FormatError("the compound file holds no Workbook stream");
  }
  auto book = std::make_unique<workbook::Workbook>(workbook::kXlsLimits);
  ReadContext ctx;
  ctx.book = book.get();

  for (const auto& entry : cfb.RootEntries()) {
    std::string_view name = entry.name;
    if (EqualsIgnoringAsciiCase(name, "Workbook")) continue;
    if (EqualsIgnoringAsciiCase(name, "\005SummaryInformation") ||
        EqualsIgnoringAsciiCase(name, "\005DocumentSummaryInformation")) {
      if (auto bytes = cfb.ReadStream(entry.name)) book->keptStreams.push_back({entry.name, *bytes});
    } else if (EqualsIgnoringAsciiCase(name.substr(0, 12), "_VBA_PROJECT")) {
      ctx.Drop("macros (VBA project)");
    } else if (entry.type == 1) {
      ctx.Drop("embedded objects (storage \"" + entry.name + "\")");
    }
  }

  std::span<const uint8_t> bytes(*stream);
  RecordReader reader(bytes);
  Record r;
  if (!reader.Next(r) || r.type != rec::kBof || r.data.size() < 4)
    throw FormatError("the Workbook stream does not start with a BOF record");
  uint16_t version = LoadU16(r.data.data());
  if (version != rec::kBiff8) {
    if (version == 0x0500)
      throw FormatError("it is an Excel 5.0/95 workbook (BIFF5), older than Excel 97-2003 (BIFF8)");
    throw FormatError("its BOF record has version " + HexWord(version) + ", not BIFF8 (0x0600)");
  }

  std::vector<BoundSheet> sheets;
  std::vector<RawName> names;
  std::vector<std::vector<std::string>> supBookNames;
  int selfBook = -1;
  struct RawExtern {
    uint16_t book, first, last;
  };
  std::vector<RawExtern> externs;
  bool globalsEnd = false;
  std::vector<uint8_t> drawingGroup;  // the MSODRAWINGGROUP records' data joined
  while (reader.Next(r)) {
    ByteReader in(r.data, "record " + HexWord(r.type) + " at offset " + std::to_string(r.offset),
                  r.offset + 4);
    switch (r.type) {
      case rec::kFilePass:
        throw FormatError("it is encrypted (password to open); save it without a password first");
      case rec::kCodePage: book->codePage = in.U16(); break;
      case rec::kDateMode: book->date1904 = in.U16() != 0; break;
      case rec::kWindow1:
        in.Skip(10);
        book->activeSheet = in.U16();
        book->firstVisibleTab = in.U16();
        break;
      case rec::kFont: ctx.fonts.push_back(ReadFont(r.data)); break;
      case rec::kFormat: {
        uint16_t index = in.U16();
        ctx.formats.insert_or_assign(index, ReadBiffString(in));
        break;
      }
      case rec::kXf: ctx.xfs.push_back(ReadXf(r.data)); break;
      case rec::kPalette: {
        uint16_t count = std::min<uint16_t>(in.U16(), 56);
        for (uint16_t i = 0; i < count; ++i) {
          auto c = in.Bytes(4);
          book->palette[i] = (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2];
        }
        break;
      }
      case rec::kBoundSheet: {
        BoundSheet s;
        s.offset = in.U32();
        s.state = in.U8() & 0x03;
        s.type = in.U8();
        s.name = ReadBiffString(in, true);
        sheets.push_back(std::move(s));
        break;
      }
      case rec::kSupBook: {
        in.Skip(2);  // sheet count
        uint16_t kind = in.U16();
        if (r.data.size() == 4 && kind == 0x0401 && selfBook < 0) selfBook = int(supBookNames.size());
        supBookNames.emplace_back();
        break;
      }
      case rec::kExternName: {
        if (supBookNames.empty()) break;
        in.Skip(6);
        supBookNames.back().push_back(ReadBiffString(in, true));
        break;
      }
      case rec::kExternSheet: {
        uint16_t count = in.U16();
        for (uint16_t i = 0; i < count; ++i) {
          RawExtern e;
          e.book = in.U16();
          e.first = in.U16();
          e.last = in.U16();
          externs.push_back(e);
        }
        break;
      }
      case rec::kName: {
        RawName n;
        n.flags = in.U16();
        in.Skip(1);
        uint8_t chars = in.U8();
        uint16_t cce = in.U16();
        in.Skip(2);
        n.sheetTab = in.U16();
        in.Skip(4);
        n.builtin = n.flags & 0x0020;
        n.name = ReadBiffStringNoCount(in, chars);
        auto tokens = in.Bytes(std::min<size_t>(cce, in.remaining()));
        n.tokens.assign(tokens.begin(), tokens.end());
        auto extra = in.Bytes(in.remaining());
        n.extra.assign(extra.begin(), extra.end());
        if (n.builtin && !n.name.empty()) {
          uint8_t code = uint8_t(n.name[0]);
          n.name = code < std::size(kBuiltinNames) ? kBuiltinNames[code] : "Builtin_" + std::to_string(code);
        }
        names.push_back(std::move(n));
        break;
      }
      case rec::kSst: ctx.sst = ReadSharedStrings(r); break;
      case rec::kMsoDrawingGroup:  // Excel goes on in further MSODRAWINGGROUP records too
        drawingGroup.insert(drawingGroup.end(), r.data.begin(), r.data.end());
        break;
      case rec::kObProj: ctx.Drop("macros (VBA project)"); break;
      case rec::kProtect:
        if (in.remaining() >= 2 && in.U16()) ctx.Drop("workbook structure protection");
        break;
      case rec::kPassword:
        if (in.remaining() >= 2 && in.U16()) ctx.Drop("workbook protection password");
        break;
      default: break;
    }
    if (r.type == rec::kEof) {
      globalsEnd = true;
      break;
    }
  }
  if (!globalsEnd)
    throw FormatError("the workbook globals end at offset " + std::to_string(reader.position()) +
                      " without their end record (EOF): the file is cut short or damaged");
  const size_t globalsSize = reader.position();
  if (!drawingGroup.empty()) {
    try {
      ctx.blips = ReadDrawingGroup(drawingGroup);
    } catch (const FormatError& e) {
      ctx.Drop(std::string("pictures (their store is damaged: ") + e.what() + ")");
    }
  }

  // The file's default cell format (XF 15, or the Normal style when a writer left the cell
  // formats out) is the model's default style, before any other style is interned.
  if (!ctx.xfs.empty()) {
    const XfRecord& normal = ctx.xfs.size() > 15 && !ctx.xfs[15].isStyle ? ctx.xfs[15] : ctx.xfs[0];
    book->styles.SetDefault(ctx.StyleFromXf(normal));
  }

  // Sheets in tab order; chart, macro and module sheets are not kept.
  std::vector<int> modelIndex(sheets.size(), -1);
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, int> nextNumber;
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (sheets[i].name.empty())
      throw FormatError("sheet " + std::to_string(i + 1) + " has an empty name");
    // Counted as the file and the writer count them, in UTF-16 units.
    if (size_t length = Utf8ToUtf16(sheets[i].name).size(); length > workbook::kMaxSheetNameLength)
      throw FormatError("sheet \"" + sheets[i].name + "\" has a name of " + std::to_string(length) +
                        " characters, more than " + std::to_string(workbook::kMaxSheetNameLength));
    if (sheets[i].type != 0) {
      static const char* kKinds[] = {"worksheet", "macro sheet", "chart sheet", "", "", "",
                                     "VB module"};
      const char* kind = sheets[i].type < 7 ? kKinds[sheets[i].type] : "sheet";
      ctx.Drop(std::string(kind) + " \"" + sheets[i].name + "\"");
      continue;
    }
    modelIndex[i] = int(book->SheetCount());
    std::string name = UniqueName(workbook::RepairedSheetName(sheets[i].name), taken, nextNumber);
    if (name != sheets[i].name) {
      ctx.Drop("sheet name \"" + sheets[i].name + "\" changed to \"" + name + "\"");
      sheets[i].name = name;
    }
    book->AddSheet(sheets[i].name).hidden = sheets[i].state != 0;
    ctx.links.sheetNames.push_back(sheets[i].name);
  }
  if (book->SheetCount() == 0) throw FormatError("the workbook holds no worksheet");
  if (book->activeSheet < 0 || size_t(book->activeSheet) >= sheets.size() ||
      modelIndex[book->activeSheet] < 0)
    book->activeSheet = 0;
  else
    book->activeSheet = modelIndex[book->activeSheet];
  if (book->firstVisibleTab < 0 || size_t(book->firstVisibleTab) >= sheets.size() ||
      modelIndex[book->firstVisibleTab] < 0)
    book->firstVisibleTab = 0;
  else
    book->firstVisibleTab = modelIndex[book->firstVisibleTab];

  ctx.links.selfSupBook = selfBook;
  ctx.links.externNames = supBookNames;
  auto mapSheet = [&](uint16_t s) {
    return s < modelIndex.size() ? modelIndex[s] : -1;
  };
  for (const RawExtern& e : externs)
    ctx.links.externSheets.push_back({int(e.book), mapSheet(e.first), mapSheet(e.last)});
  for (const RawName& n : names) ctx.links.names.push_back(n.name);

  for (const RawName& n : names) {
    if (n.flags & 0x000E) {  // function, command or macro names
      ctx.Drop("macro name \"" + n.name + "\"");
      continue;
    }
    workbook::DefinedName d;
    d.name = n.name;
    d.builtin = n.builtin;
    d.hidden = n.flags & 0x0001;
    d.sheetScope = n.sheetTab == 0 ? -1 : mapSheet(uint16_t(n.sheetTab - 1));
    if (n.sheetTab != 0 && d.sheetScope < 0) {
      ctx.Drop("defined name \"" + n.name + "\" of a sheet that is not kept");
      continue;
    }
    try {
      d.formula = DecodeFormula(n.tokens, n.extra, ctx.links);
    } catch (const FormatError& e) {
      ctx.Drop("defined name \"" + n.name + "\" (" + e.what() + ")");
      continue;
    }
    book->names.push_back(std::move(d));
  }
  // What is kept must be writable. A name dropped here can make another that refers to it
  // unwritable, so the check repeats until nothing changes; a long chain of such names is
  // refused rather than checked again and again.
  for (int pass = 0;; ++pass) {
    ctx.writingLinks = WritingLinks(*book);
    size_t before = book->names.size();
    std::erase_if(book->names, [&](const workbook::DefinedName& d) {
      auto why = ctx.Unwritable(d.formula, true);
      if (why) ctx.Drop("defined name \"" + d.name + "\" (" + *why + ")");
      return why.has_value();
    });
    if (book->names.size() == before) break;
    if (pass == 8) throw FormatError("its defined names refer to names that cannot be written back");
  }

  // Each body is read once, in stream order; one that starts inside the globals or inside
  // another sheet's body is damage (and would multiply the cost of reading).
  std::vector<size_t> order;
  for (size_t i = 0; i < sheets.size(); ++i)
    if (modelIndex[i] >= 0) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return sheets[a].offset < sheets[b].offset; });
  std::string previous = "the workbook globals";
  size_t previousStart = 0, previousEnd = globalsSize;
  for (size_t i : order) {
    const BoundSheet& s = sheets[i];
    if (s.offset >= bytes.size())
      throw FormatError("sheet \"" + s.name + "\" starts at offset " + std::to_string(s.offset) +
                        ", beyond the stream's " + std::to_string(bytes.size()) + " bytes");
    if (s.offset < previousEnd)
      throw FormatError("sheet \"" + s.name + "\" starts at offset " + std::to_string(s.offset) +
                        ", inside " + previous +
                        " (offsets " + std::to_string(previousStart) + " to " +
                        std::to_string(previousEnd) + "): their bodies overlap");
    previousEnd = ReadSheet(ctx, bytes, s.offset, book->Sheet(modelIndex[i]));
    previousStart = s.offset;
    previous = "sheet \"" + s.name + "\"";
  }
  TakeFilterRanges(*book, ctx);
  book->droppedOnOpen = std::move(ctx.dropped);
  return book;
}

}  // namespace kq::xls

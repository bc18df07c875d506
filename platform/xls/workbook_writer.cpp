/*
 * Builds an Excel 97-2003 file from the workbook model: a workbook stream made of globals followed
 * by the sheets, placed in a compound file beside the streams kept from the model. Build first
 * refuses what the format cannot hold, then numbers fonts, number formats and cell formats in a
 * WriteContext. The sheets are written before the globals, although they follow them in the
 * stream, because they add strings, fonts and drawings to that context and their sizes decide the
 * sheet offsets. GlobalsWriter then writes the collected tables and patches those offsets in.
 */
#include "platform/xls/workbook_writer.h"

#include <map>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/xls/biff_string.h"
#include "platform/xls/bof_record.h"
#include "platform/xls/byte_order.h"
#include "platform/xls/compound_file_writer.h"
#include "platform/xls/format_error.h"
#include "platform/xls/formula_encoder.h"
#include "platform/workbook/builtin_number_formats.h"
#include "platform/workbook/outside_limits.h"
#include "platform/xls/record_ids.h"
#include "platform/xls/record_writer.h"
#include "platform/xls/shared_strings.h"
#include "platform/xls/style_records.h"
#include "platform/xls/unicode_text.h"
#include "platform/xls/write_context.h"

namespace kq::xls {

// File indexes skip 4, so a font at position 4 or later in the vector has an index one higher than
// its position. With only the four default fonts present, the first new font gets index 5 and is
// stored at position 4.
uint16_t WriteContext::FontOf(const workbook::Font& font) {
  if (font == fonts[0]) return 0;
  auto [it, added] = fontIndex.try_emplace(font, uint16_t(fonts.size() + 1));
  if (added) {
    // The index has to fit 16 bits. The FormatError becomes a RuntimeError in WorkbookFile's
    // constructor.
    if (fonts.size() >= 0xFFFE) throw FormatError("the workbook uses more fonts than a file can hold");
    fonts.push_back(font);
  }
  return it->second;
}

// Each call counts as one use, even when the text is already known, because the shared string
// table is written with the total uses as well as the distinct strings. The index returned is the
// position in strings, so entries must not be reordered or removed later.
uint32_t WriteContext::StringOf(const std::string& text, const workbook::TextRuns* runs) {
  ++stringUses;
  std::vector<FileRun> fileRuns;
  for (const workbook::TextRun& run : runs ? *runs : workbook::TextRuns{}) {
    // Run starts are byte offsets into the UTF-8 text, while the file counts UTF-16 units. After a
    // two-byte "é", a run at byte 2 starts at unit 1. A start past the end is moved to the end.
    const size_t start = std::min<size_t>(run.start, text.size());
    const size_t first = Utf8ToUtf16(std::string_view(text).substr(0, start)).size();
    // Starts must rise strictly and fit 16 bits. When two runs land on the same unit the first one
    // wins, and a dropped run adds no font.
    if (first >= 0xFFFF || (!fileRuns.empty() && first <= fileRuns.back().first)) continue;
    fileRuns.push_back({uint16_t(first), FontOf(run.font)});
  }
  if (fileRuns.empty()) {
    // A plain text is its own key, copied only when it is new.
    auto [it, added] = stringIndex.try_emplace(text, uint32_t(strings.size()));
    if (added) strings.push_back({text, {}});
    return it->second;
  }
  // A rich text is told apart from the plain one and from others by its runs, keyed after
  // a NUL that no plain text's key reaches.
  std::string key = text;
  key.push_back('\0');
  // Four bytes per run, low byte first: its start, then its font index. Texts with the same words
  // but different fonts therefore get separate entries.
  for (const FileRun& r : fileRuns)
    for (uint16_t v : {r.first, r.font}) key.append({char(v & 0xFF), char(v >> 8)});
  auto [it, added] = stringIndex.try_emplace(std::move(key), uint32_t(strings.size()));
  if (added) strings.push_back({text, std::move(fileRuns)});
  return it->second;
}

namespace {

// The limit counts the 15 style XFs as well, so 4035 cell formats pass and 4036 are refused.
constexpr size_t kMaxXfs = 4050;
// Enough for a number, text or blank cell's record (10 to 18 bytes) with room for formulas.
constexpr size_t kReservedBytesPerCell = 24;
// A name's position here is the code written to the file, so the order is fixed: Print_Area is 6
// and _FilterDatabase is 13.
constexpr const char* kBuiltinNames[] = {
    "Consolidate_Area", "Auto_Open",     "Auto_Close",    "Extract",         "Database",
    "Criteria",         "Print_Area",    "Print_Titles",  "Recorder",        "Data_Form",
    "Auto_Activate",    "Auto_Deactivate", "Sheet_Title", "_FilterDatabase"};

[[noreturn]] void Refuse(const std::string& why) {
  throw RuntimeError(ErrorNumber::kApplication, "Cannot write the workbook: " + why);
}

// Writes the globals part of the stream. It needs a context already filled by every sheet, and
// serves for one Run, which moves the buffer out.
class GlobalsWriter {
 public:
  GlobalsWriter(WriteContext& ctx, const std::vector<uint32_t>& sheetSizes)
      : ctx_(ctx), book_(*ctx.book), sheetSizes_(sheetSizes), w_(out_) {}

  // Writes the globals; BOUNDSHEET offsets are filled in once the globals' size is known.
  std::vector<uint8_t> Run(const std::vector<uint16_t>& fontOfStyle,
                           const std::vector<workbook::Font>& fonts,
                           const std::vector<uint16_t>& formatOfStyle,
                           const std::vector<std::pair<uint16_t, std::string>>& customFormats) {
    WriteBof(w_, rec::kBofGlobals);
    w_.U16Record(rec::kInterfaceHdr, 0x04B0);
    w_.U16Record(rec::kMms, 0);
    w_.Write(rec::kInterfaceEnd, {});
    w_.Record(rec::kWriteAccess, [](ByteWriter& b) {
      size_t start = b.size();
      WriteBiffString(b, "kq");
      // Pads the string to a fixed 112 bytes, measured from where this record's data began.
      b.Zeros(112 - (b.size() - start));
    });
    w_.U16Record(rec::kCodePage, 1200);
    w_.U16Record(rec::kDsf, 0);
    w_.U16Record(rec::kWindowProtect, 0);
    w_.U16Record(rec::kProtect, 0);
    w_.U16Record(rec::kPassword, 0);
    w_.Record(rec::kWindow1, [&](ByteWriter& b) {
      b.U16(0x0168);
      b.U16(0x001E);
      b.U16(0x3A5C);
      b.U16(0x2328);
      b.U16(0x0038);
      b.U16(uint16_t(book_.activeSheet));
      b.U16(uint16_t(book_.firstVisibleTab));
      b.U16(1);
      b.U16(0x0258);
    });
    w_.U16Record(rec::kBackup, 0);
    w_.U16Record(rec::kHideObj, 0);
    w_.U16Record(rec::kDateMode, book_.date1904);
    w_.U16Record(rec::kPrecision, 1);
    w_.U16Record(rec::kRefreshAll, 0);
    w_.U16Record(rec::kBookBool, 0);
    // Written in vector order, which is what makes the indexes handed out by FontOf come true.
    for (size_t i = 0; i < fonts.size(); ++i) w_.Write(rec::kFont, EncodeFont(fonts[i]));
    for (const auto& format : customFormats)
      w_.Record(rec::kFormat, [&](ByteWriter& b) {
        b.U16(format.first);
        WriteBiffString(b, format.second);
      });
    auto xfOfStyle = [&](size_t id) {
      const workbook::CellStyle& s = book_.styles.Get(workbook::StyleId(id));
      XfRecord x;
      x.font = fontOfStyle[id];
      x.format = formatOfStyle[id];
      x.alignment = s.alignment;
      x.borders = s.borders;
      x.fill = s.fill;
      x.protection = s.protection;
      return x;
    };
    // XF 0 the Normal style, the default style's; 1-14 further style XFs; 15 onwards one
    // per model style, the default style's first.
    for (int i = 0; i < 15; ++i) {
      XfRecord x = i == 0 ? xfOfStyle(0) : XfRecord{};
      x.isStyle = true;
      w_.Write(rec::kXf, EncodeXf(x));
    }
    // Style id lands at XF 15 + id, the number Build put in styleXf. The sheets' cells already
    // refer to it, so neither the count of style XFs above nor this order can change alone.
    for (size_t id = 0; id < book_.styles.size(); ++id) w_.Write(rec::kXf, EncodeXf(xfOfStyle(id)));
    w_.Record(rec::kStyle, [](ByteWriter& b) {
      b.U16(0x8000);
      b.U8(0x00);
      b.U8(0xFF);
    });
    w_.Record(rec::kPalette, [&](ByteWriter& b) {
      // The count must agree with the size of the model's palette. Each colour is written as red,
      // green, blue and a zero byte: 0x1F497D becomes 1F 49 7D 00.
      b.U16(56);
      for (uint32_t rgb : book_.palette) {
        b.U8(uint8_t(rgb >> 16));
        b.U8(uint8_t(rgb >> 8));
        b.U8(uint8_t(rgb));
        b.U8(0);
      }
    });
    w_.U16Record(rec::kUseSelfs, 1);
    std::vector<size_t> boundSheetAt;
    for (size_t i = 0; i < book_.SheetCount(); ++i) {
      const workbook::Worksheet& sheet = book_.Sheet(i);
      // Skips the record's four-byte header to reach the offset field. A position is kept rather
      // than a pointer because out_ may still move as it grows.
      boundSheetAt.push_back(out_.size() + 4);
      w_.Record(rec::kBoundSheet, [&](ByteWriter& b) {
        // Placeholder for the sheet's offset, overwritten at the end of Run.
        b.U32(0);
        b.U8(sheet.hidden ? 1 : 0);
        b.U8(0);
        WriteBiffString(b, sheet.name(), true, 31);
      });
    }
    w_.Record(rec::kCountry, [](ByteWriter& b) {
      b.U16(1);
      b.U16(1);
    });
    w_.Record(rec::kSupBook, [&](ByteWriter& b) {
      b.U16(uint16_t(book_.SheetCount()));
      b.U16(0x0401);
    });
    // Entry i covers sheet i alone, as both first and last sheet, in the single supporting book
    // written above.
    w_.Record(rec::kExternSheet, [&](ByteWriter& b) {
      b.U16(uint16_t(book_.SheetCount()));
      for (size_t i = 0; i < book_.SheetCount(); ++i) {
        b.U16(0);
        b.U16(uint16_t(i));
        b.U16(uint16_t(i));
      }
    });
    Names();
    // The sheets have added their drawings by now; a workbook without any gets no drawing group
    // record.
    if (!ctx_.drawings.empty()) w_.Write(rec::kMsoDrawingGroup, ctx_.drawings.Encode());
    SharedStringsWriter sst(ctx_.strings, ctx_.stringUses);
    // The globals open the stream, so the size so far is also the table's position in the stream,
    // which ExtSst needs.
    size_t sstAt = out_.size();
    w_.Pieces(rec::kSst, sst.pieces());
    w_.Write(rec::kExtSst, sst.ExtSst(sstAt));
    w_.Write(rec::kEof, {});

    // The first sheet starts where the globals end, and each later one after the sheet before it.
    // With globals of 3000 bytes and sheets of 500 and 700, the offsets are 3000 and 3500.
    // Patching in place leaves the size of the globals unchanged, so the offsets stay true.
    uint32_t offset = uint32_t(out_.size());
    for (size_t i = 0; i < boundSheetAt.size(); ++i) {
      StoreU32(&out_[boundSheetAt[i]], offset);
      offset += sheetSizes_[i];
    }
    return std::move(out_);
  }

 private:

  // Writes the model's names and one hidden built-in name for each sheet with a filter. A name
  // that cannot be encoded or stored stops the whole write.
  void Names() {
    // After the model's names, so that formulas keep their numbers: each filter's range.
    std::vector<workbook::DefinedName> names = book_.names;
    for (size_t i = 0; i < book_.SheetCount(); ++i)
      if (const auto& f = book_.Sheet(i).autoFilter) {
        workbook::DefinedName n;
        n.name = "_FilterDatabase";
        n.builtin = true;
        n.hidden = true;
        n.sheetScope = int(i);
        n.formula = workbook::FormatReference(workbook::Reference{
            book_.Sheet(i).name(), {f->area.firstRow, f->area.firstColumn, true, true},
            workbook::RefPoint{f->area.lastRow, f->area.lastColumn, true, true}, false});
        names.push_back(std::move(n));
      }
    for (const workbook::DefinedName& n : names) {
      // Stays -1 for an ordinary name, and for a built-in one not in the table, which is then
      // written under its own spelling.
      int code = -1;
      if (n.builtin)
        for (size_t i = 0; i < std::size(kBuiltinNames); ++i)
          if (EqualsIgnoringAsciiCase(n.name, kBuiltinNames[i])) code = int(i);
      std::vector<uint8_t> tokens, constants;
      try {
        tokens = EncodeFormula(n.formula, ctx_.links, FormulaUse::Name, &constants);
      } catch (const RuntimeError& e) {
        // Keeps the error number and puts the name in front, so that the user can tell which
        // formula failed.
        throw RuntimeError(e.number(), "Defined name \"" + n.name + "\": " + e.description());
      }
      // A built-in name is stored as a single character holding its code, so Print_Area becomes
      // U+0006. Its length is 1 even for code 0.
      std::u16string name = code >= 0 ? std::u16string(1, char16_t(code)) : Utf8ToUtf16(n.name);
      // The length is stored in one byte, hence the limit of 255 UTF-16 units.
      if (name.empty() || name.size() > 255) Refuse("the defined name \"" + n.name + "\" is empty or too long");
      if (n.sheetScope >= int(book_.SheetCount())) Refuse("the defined name \"" + n.name + "\" belongs to no sheet");
      w_.Record(rec::kName, [&](ByteWriter& b) {
        b.U16(uint16_t((n.hidden ? 0x0001 : 0) | (code >= 0 ? 0x0020 : 0)));
        b.U8(0);
        b.U8(uint8_t(name.size()));
        // Counts the tokens only; the constants follow them uncounted.
        b.U16(uint16_t(tokens.size()));
        b.U16(0);
        // Zero stands for the whole workbook, so sheet scopes are written one higher: the second
        // sheet, scope 1, is written as 2.
        b.U16(uint16_t(n.sheetScope < 0 ? 0 : n.sheetScope + 1));
        b.U32(0);
        WriteBiffStringNoCount(b, name);
        b.Bytes(tokens);
        b.Bytes(constants);
      });
    }
  }

  WriteContext& ctx_;
  const workbook::Workbook& book_;
  const std::vector<uint32_t>& sheetSizes_;
  // Declared before w_, which is constructed on it; members are initialised in this order.
  std::vector<uint8_t> out_;
  RecordWriter w_;
};

// Fills `file` in an order that matters: checks, style tables, formula results, sheets, globals,
// and last the compound file over the finished bytes.
void Build(const workbook::Workbook& book, WorkbookFile& file) {
  if (book.SheetCount() == 0) Refuse("it has no sheet");
  if (book.styles.size() + 15 > kMaxXfs)
    Refuse("it uses " + std::to_string(book.styles.size()) + " different cell formats, more than the " +
           std::to_string(kMaxXfs - 15) + " a file can hold");
  WriteContext ctx;
  ctx.book = &book;
  for (size_t i = 0; i < book.SheetCount(); ++i) {
    const std::string& name = book.Sheet(i).name();
    // Length is counted in UTF-16 units, so a character outside the basic plane takes two of the
    // 31.
    size_t length = Utf8ToUtf16(name).size();
    if (length == 0 || length > 31) Refuse("the sheet name \"" + name + "\" must have 1 to 31 characters");
    if (auto what = workbook::FirstOutside(book.Sheet(i), workbook::kXlsLimits))
      Refuse("sheet \"" + name + "\" holds " + *what + ", beyond row " +
             std::to_string(workbook::kXlsLimits.rows) + " or column " +
             workbook::ColumnName(workbook::kXlsLimits.columns) + ", the last of an Excel 97-2003 file");
  }
  ctx.links = WritingLinks(book);

  // Fonts 0-3 are the default font (style 0's); the others follow from index 5.
  ctx.fonts.assign(4, book.styles.Get(0).font);
  std::vector<uint16_t> fontOfStyle(book.styles.size());
  std::vector<uint16_t> formatOfStyle(book.styles.size());
  std::vector<std::pair<uint16_t, std::string>> customFormats;
  std::map<std::string, uint16_t> formatIndex;
  for (size_t id = 0; id < book.styles.size(); ++id) {
    const workbook::CellStyle& s = book.styles.Get(workbook::StyleId(id));
    fontOfStyle[id] = ctx.FontOf(s.font);
    // A built-in number format needs no record of its own. Others are numbered from
    // kFirstCustomFormat by first appearance, and styles with the same format text share one
    // number: the third distinct format gets kFirstCustomFormat + 2.
    if (auto builtin = workbook::BuiltinNumberFormatIndex(s.numberFormat)) {
      formatOfStyle[id] = *builtin;
    } else {
      auto [it, added] = formatIndex.try_emplace(
          s.numberFormat, uint16_t(workbook::kFirstCustomFormat + customFormats.size()));
      if (added) customFormats.emplace_back(it->second, s.numberFormat);
      formatOfStyle[id] = it->second;
    }
    ctx.styleXf.push_back(uint16_t(15 + id));
  }

  // Results saved with the formulas, for readers that do not calculate.
  workbook::FormulaResults results = workbook::CalculateFormulas(book);
  // The context only points to the results, so they must live until the last sheet is written.
  ctx.results = &results;
  // The sheets go into one buffer reserved for them at once: pages of it never written
  // cost nothing, while growing it would copy every byte written so far.
  size_t estimate = 0;
  for (size_t i = 0; i < book.SheetCount(); ++i)
    estimate += 4096 + book.Sheet(i).CellCount() * kReservedBytesPerCell;
  std::vector<uint8_t>& sheets = file.sheets;
  sheets.reserve(estimate);
  std::vector<uint32_t> sizes;
  for (size_t i = 0; i < book.SheetCount(); ++i) {
    // All sheets share one buffer, so a sheet's size is the growth it caused.
    const size_t before = sheets.size();
    WriteSheet(ctx, i, sheets);
    sizes.push_back(uint32_t(sheets.size() - before));
  }
  // The sheets' rich texts may have added fonts.
  if (ctx.fonts.size() == 4) ctx.fonts.push_back(ctx.fonts[0]);  // readers expect a fifth record
  file.globals = GlobalsWriter(ctx, sizes).Run(fontOfStyle, ctx.fonts, formatOfStyle, customFormats);
  // Small streams would go to the mini stream; some readers only look for the workbook
  // in regular sectors.
  if (file.globals.size() + sheets.size() < 4096) sheets.resize(4096 - file.globals.size(), 0);

  std::vector<CompoundStreamParts> streams;
  streams.push_back({"Workbook", {file.globals, sheets}});
  for (const workbook::KeptStream& k : book.keptStreams) {
    // The stream just built takes this name. Names in a compound file are compared without regard
    // to case, so a kept one would clash with it.
    if (EqualsIgnoringAsciiCase(k.name, "Workbook")) continue;
    streams.push_back({k.name, {k.bytes}});
  }
  file.image.emplace(streams);
}

}  // namespace

// Turns the encoders' FormatError into the runtime's error; a RuntimeError from Build passes
// through unchanged.
WorkbookFile::WorkbookFile(const workbook::Workbook& book) {
  try {
    Build(book, *this);
  } catch (const FormatError& e) {
    Refuse(e.what());
  }
}

std::vector<uint8_t> WriteWorkbook(const workbook::Workbook& book) {
  return WorkbookFile(book).image->Join();
}

}  // namespace kq::xls

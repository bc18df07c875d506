// LoadWorkbook and SaveWorkbook: refusals, what is dropped, files written whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "platform/basic/runtime_error.h"
#include "platform/xls/byte_order.h"
#include "platform/xls/codec.h"
#include "platform/xls/compound_file_reader.h"
#include "platform/xls/compound_file_writer.h"
#include "platform/xls/read_context.h"
#include "platform/xls/record_ids.h"
#include "platform/xls/record_reader.h"
#include "platform/xls/record_writer.h"
#include "platform/xls/workbook_reader.h"
#include "platform/xls/workbook_writer.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/platform/xls/sample_workbook.h"
#include "tests/platform/xls/workbook_compare.h"

namespace kq::xls {
namespace {

using workbook::Formula;

// One complete record, header included, ready to be spliced into a stream. Data over 8224 bytes
// goes on in CONTINUE records. Inside this namespace the function's name hides the struct, which
// is why the tests spell that one xls::Record.
std::vector<uint8_t> Record(uint16_t type, std::vector<uint8_t> data) {
  std::vector<uint8_t> out;
  RecordWriter(out).Write(type, data);
  return out;
}

// The result is dereferenced at once, so the file must hold a stream of this name.
std::vector<uint8_t> WorkbookStream(const std::vector<uint8_t>& file) {
  return *CompoundFileReader(file).ReadStream("Workbook");
}

// Wraps the stream in a compound file where it is the sole stream. Another name lets a test
// present the same bytes as something other than a BIFF8 workbook.
std::vector<uint8_t> WithStream(const std::vector<uint8_t>& stream, const char* name = "Workbook") {
  return WriteCompoundFile({{name, stream}});
}

// Offset of the last EOF record: the end of the last sheet.
size_t LastEof(const std::vector<uint8_t>& stream) {
  RecordReader r(stream);
  xls::Record rec;
  // Each EOF overwrites the one before, so the workbook globals' EOF gives way to the sheet's.
  // Records inserted at this offset become the last ones inside the last sheet. A stream without
  // an EOF gives 0.
  size_t at = 0;
  while (r.Next(rec))
    if (rec.type == rec::kEof) at = rec.offset;
  return at;
}

// Takes the stream by value, so the caller's copy stays as it was and can be reused for the next
// case.
std::vector<uint8_t> InsertAt(std::vector<uint8_t> stream, size_t at, const std::vector<uint8_t>& bytes) {
  stream.insert(stream.begin() + at, bytes.begin(), bytes.end());
  return stream;
}

// An empty result means the file was accepted. An exception of another type is not caught here and
// fails the test.
std::string LoadError(const std::vector<uint8_t>& file) {
  try {
    ReadWorkbook(file);
  } catch (const FormatError& e) {
    return e.what();
  }
  return "";
}

// The smallest useful base: one sheet with the number 1 in A1. Tests splice raw records in before
// its final EOF. Some expected messages quote stream offsets, so a change in what is written ahead
// of that point moves those numbers.
std::vector<uint8_t> OneSheetFile() {
  workbook::Workbook book;
  book.AddSheet("S").SetValue(1, 1, 1.0);
  return WriteWorkbook(book);
}

TEST(LoadWorkbook, MissingFileIs53OtherThanAFileIs75AndNonWorkbooksAre1004) {
  auto dir = testing::TempFolder("load");
  std::string missing = (dir / "nope.xls").string();
  try {
    xls::LoadWorkbook(missing);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 53);
    // The message has to tell the user which path was not found.
    EXPECT_NE(e.description().find(missing), std::string::npos);
  }
  // Something that is there but is no file is not "not found"; a FIFO is not opened at all.
  const std::string folder = (dir / "folder.xls").string(), fifo = (dir / "fifo.xls").string();
  std::filesystem::create_directory(folder);
  // Opening a FIFO for reading waits until someone writes to it. The load must look at the kind of
  // file first, or this test would hang instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& [path, why] : {std::pair{folder, " is a folder, not a file"},
                                  std::pair{fifo, " is not an ordinary file (a FIFO, socket or device)"}}) {
    try {
      xls::LoadWorkbook(path);
      FAIL() << path;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 75);
      EXPECT_EQ(e.description(), "Path/File access error: " + path + why);
    }
  }
  std::string text = (dir / "text.xls").string();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load.
  std::ofstream(text) << "Name,Value\nA,1\n";
  try {
    xls::LoadWorkbook(text);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 1004);
    EXPECT_EQ(e.description(), "Cannot open \"" + text +
                                   "\": it is not an Excel 97-2003 workbook (no OLE2 compound file signature)");
  }
  std::filesystem::remove_all(dir);
}

TEST(ReadWorkbook, RefusesEncryptedOlderAndDamagedFiles) {
  std::vector<uint8_t> stream = WorkbookStream(OneSheetFile());
  // The 4 byte header plus the length stored at offset 2. With a BOF of 16 bytes this is 20, the
  // start of the second record.
  size_t afterBof = 4 + LoadU16(&stream[2]);
  std::vector<uint8_t> biff5 = stream;
  // The version is the first word of the BOF's data, right behind the header.
  StoreU16(&biff5[4], 0x0500);
  // Ends 3 bytes ahead of the last EOF, and so inside the record before it.
  std::vector<uint8_t> cut(stream.begin(), stream.begin() + LastEof(stream) - 3);
  // Bare records with no compound file around them: a BOF with id 0x0409 and 6 bytes of data.
  std::vector<uint8_t> biff4 = {0x09, 0x04, 0x06, 0x00, 0x00, 0x00, 0x10, 0x00, 0, 0};
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* message;
  } cases[] = {
      {"FILEPASS", WithStream(InsertAt(stream, afterBof, Record(rec::kFilePass, {1, 0, 1, 0}))),
       "it is encrypted (password to open)"},
      {"Book stream", WithStream(stream, "Book"), "Excel 5.0/95 workbook (BIFF5)"},
      {"BOF version", WithStream(biff5), "Excel 5.0/95 workbook (BIFF5)"},
      {"BIFF4 file", biff4, "Excel 2.x-4.0 file (BIFF2-4)"},
      {"no workbook", WithStream(stream, "Other"), "holds no Workbook stream"},
      {"truncated record", WithStream(cut), "runs past the end of the stream"},
      {"not a BOF", WithStream(std::vector<uint8_t>(stream.begin() + afterBof, stream.end())),
       "does not start with a BOF record"},
  };
  for (const Case& c : cases) {
    std::string error = LoadError(c.file);
    // Matches a part of the message, and prints the whole of it when the part is not there.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
  // The control case: the unchanged stream in the same wrapper loads, so the refusals above come
  // from what each case altered.
  EXPECT_EQ(LoadError(WithStream(stream)), "");
}

TEST(ReadWorkbook, ListsWhatTheModelDoesNotHoldAndDoesNotWriteItBack) {
  std::vector<uint8_t> stream = WorkbookStream(OneSheetFile());
  std::vector<uint8_t> extra;
  // Eight zero bytes are too few for the validation and the conditional format, which is where the
  // truncation messages below come from. Each record takes 4 + 8 bytes, so the validation at 1372
  // is followed by the format at 1384. The format's data starts at 1388 and ends at 1396, which
  // leaves 6 bytes at 1390.
  for (uint16_t type : {rec::kMsoDrawing, rec::kNote, rec::kDv, rec::kCondFmt}) {
    auto r = Record(type, {0, 0, 0, 0, 0, 0, 0, 0});
    extra.insert(extra.end(), r.begin(), r.end());
  }
  // OBJ records of a picture and a chart: ftCmo (0x15, 18 bytes) with the object type.
  for (uint8_t kind : {0x08, 0x05, 0x08}) {
    // Two of the three objects are pictures, but the list below names pictures once: it reports
    // kinds, not objects.
    auto r = Record(rec::kObj, {0x15, 0, 0x12, 0, kind, 0, 1, 0, 0x11, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    extra.insert(extra.end(), r.begin(), r.end());
  }
  // Sheet protection is the one record here that the model holds. It must be read and must not
  // appear in the list.
  auto protect = Record(rec::kProtect, {1, 0});
  extra.insert(extra.end(), protect.begin(), protect.end());
  // The entry's name is enough to report macros; its three bytes are no real project.
  std::vector<uint8_t> file = WriteCompoundFile(
      {{"Workbook", InsertAt(stream, LastEof(stream), extra)}, {"_VBA_PROJECT_CUR", {1, 2, 3}}});
  auto book = ReadWorkbook(file);
  std::vector<std::string> expected = {
      "macros (VBA project)",
      "sheet \"S\": a data validation (record 0x01BE at offset 1372 is truncated: 2 bytes needed at "
      "offset 1383, 1 left)",
      "sheet \"S\": a conditional format (record 0x01B0 at offset 1384 is truncated: 10 bytes "
      "needed at offset 1390, 6 left)",
      "sheet \"S\": pictures",        "sheet \"S\": charts",
  };
  EXPECT_EQ(book->droppedOnOpen, expected);
  EXPECT_TRUE(book->Sheet(0).protection.enabled) << "protection is kept";
  EXPECT_EQ(book->Sheet(0).FindCell(1, 1)->value, workbook::CellValue(1.0));
  // Saving and reading again leaves nothing to report, which shows that the dropped records did
  // not get back into the file.
  auto again = ReadWorkbook(WriteWorkbook(*book));
  EXPECT_TRUE(again->droppedOnOpen.empty());
}

TEST(ReadWorkbook, EveryKindOfCellRecord) {
  std::vector<uint8_t> stream = WorkbookStream(OneSheetFile());
  std::vector<uint8_t> cells;
  // Takes ints so that the byte lists below need no casts. Each value must lie between 0 and 255,
  // as the conversion to bytes would cut it silently.
  auto add = [&](uint16_t type, std::initializer_list<int> bytes) {
    auto r = Record(type, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    cells.insert(cells.end(), r.begin(), r.end());
  };
  // MULRK on row 2, columns A-C: integer 5, 1.0 / 100, integer -7 / 100.
  add(rec::kMulRk, {1, 0, 0, 0, 15, 0, 0x16, 0, 0, 0, 15, 0, 0x01, 0, 0xF0, 0x3F, 15, 0, 0xE7, 0xFF,
                    0xFF, 0xFF, 2, 0});
  // Cell records start with row, column and XF, two bytes each and counted from 0, so 2, 0, 0, 0
  // is A3. The double follows with its low byte first: 0xC004 at the top is -2.5.
  add(rec::kNumber, {2, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0x04, 0xC0});            // A3 -2.5
  // Length 2, then the flags byte 1 for two bytes a character: 0x4E2D and 0x0041.
  add(rec::kLabel, {2, 0, 1, 0, 15, 0, 2, 0, 1, 0x2D, 0x4E, 0x41, 0});            // B3 UTF-16
  add(rec::kRString, {2, 0, 2, 0, 15, 0, 2, 0, 0, 'o', 'k', 1, 0, 0, 0, 0, 0});  // C3 with a run
  // The last byte chooses the meaning of the one before it: 1 for an error code, 0 for a boolean.
  add(rec::kBoolErr, {3, 0, 0, 0, 15, 0, 0x2A, 1});                               // A4 #N/A
  add(rec::kBoolErr, {3, 0, 1, 0, 15, 0, 0, 0});                                  // B4 FALSE
  add(rec::kBoolErr, {3, 0, 2, 0, 15, 0, 0x63, 1});                               // C4 unknown code
  // One XF for each cell, then the last column: two zero indexes and column 2.
  add(rec::kMulBlank, {4, 0, 1, 0, 0, 0, 0, 0, 2, 0});                            // B5:C5, XF 0
  auto book = ReadWorkbook(WithStream(InsertAt(stream, LastEof(stream), cells)));
  const workbook::Worksheet& s = book->Sheet(0);
  // A cell that is not there gives an empty value, so a missing record shows as a failed
  // comparison and not as a null dereference.
  auto value = [&](int r, int c) {
    return s.FindCell(r, c) ? s.FindCell(r, c)->value : workbook::CellValue{};
  };
  // The low two bits of an RK number choose its form: 2 marks an integer, 1 a division by 100.
  // 0x16 is 5 * 4 + 2, so 5; 0x3FF00001 is 1.0 / 100; 0xFFFFFFE7 is -25 = -7 * 4 + 3, so -0.07.
  EXPECT_EQ(value(2, 1), workbook::CellValue(5.0));
  EXPECT_EQ(value(2, 2), workbook::CellValue(0.01));
  EXPECT_EQ(value(2, 3), workbook::CellValue(-0.07));
  EXPECT_EQ(value(3, 1), workbook::CellValue(-2.5));
  EXPECT_EQ(value(3, 2), workbook::CellValue(std::string("\xE4\xB8\xAD"
                                                         "A")));
  EXPECT_EQ(value(3, 3), workbook::CellValue(std::string("ok")));
  EXPECT_EQ(value(4, 1), workbook::CellValue(workbook::CellError::NA));
  EXPECT_EQ(value(4, 2), workbook::CellValue(false));
  EXPECT_EQ(value(4, 3), workbook::CellValue(workbook::CellError::NA));
  // Blanks in the default format hold nothing the model keeps.
  EXPECT_EQ(s.FindCell(5, 2), nullptr);
  EXPECT_EQ(s.FindCell(5, 3), nullptr);
  // A1 from the base file and three cells in each of rows 2 to 4. The two blanks in row 5 do not
  // count.
  EXPECT_EQ(s.CellCount(), 10u);
  // C3's one run is in the cell's own font: a plain text, and nothing dropped.
  EXPECT_TRUE(s.FindCell(3, 3)->runs.empty());
  // GoogleTest builds the message only after a failure, so front() is not called on an empty list.
  EXPECT_TRUE(book->droppedOnOpen.empty()) << book->droppedOnOpen.front();
}

TEST(ReadWorkbook, AStringRecordBelongsOnlyToTheFormulaJustBeforeIt) {
  std::vector<uint8_t> stream = WorkbookStream(OneSheetFile());
  std::vector<uint8_t> cells;
  auto add = [&](uint16_t type, std::vector<uint8_t> bytes) {
    auto r = Record(type, bytes);
    cells.insert(cells.end(), r.begin(), r.end());
  };
  // FORMULA "=1" with a text result to follow: value bytes 00 .. FF FF.
  auto textFormula = [&](uint8_t col) {
    // The row 1 stands for row 2. Behind the 8 value bytes come 6 bytes of flags and filler, the
    // token length 3, and the token 0x1E with the integer 1.
    add(rec::kFormula, {1, 0, col, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 3, 0, 0x1E, 1, 0});
  };
  textFormula(0);
  add(rec::kString, {3, 0, 0, 'y', 'e', 's'});
  // This formula announces a text too, but a NUMBER comes before the next STRING and ends the wait
  // for it.
  textFormula(1);
  add(rec::kNumber, {1, 0, 2, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40});  // C2 2.5
  add(rec::kString, {5, 0, 0, 's', 't', 'r', 'a', 'y'});
  auto book = ReadWorkbook(WithStream(InsertAt(stream, LastEof(stream), cells)));
  const workbook::Worksheet& s = book->Sheet(0);
  EXPECT_EQ(s.FindCell(2, 1)->value, workbook::CellValue(Formula{"=1", std::string("yes")}));
  // B2 keeps its formula with an empty text. Taking "stray" here would give it a result that
  // belongs to no cell.
  EXPECT_EQ(s.FindCell(2, 2)->value, workbook::CellValue(Formula{"=1", std::string()}));
  EXPECT_EQ(s.FindCell(2, 3)->value, workbook::CellValue(2.5));
}

std::vector<uint8_t> NestedFormulaRecord(size_t parens) {
  // tInt 1 inside `parens` tParen; a long record continues in CONTINUE records.
  std::vector<uint8_t> d = {1, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0};
  // Appends behind the 20 bytes already there, whose cached value is 1.0.
  ByteWriter w(d);
  // Three bytes for the integer token and one for each parenthesis. The field has 16 bits, so at
  // most 65532 parentheses can be asked for.
  w.U16(uint16_t(3 + parens));
  w.U8(0x1E);
  w.U16(1);
  // Tokens are in postfix order, so each 0x15 wraps all that stands before it in one more pair of
  // parentheses.
  for (size_t i = 0; i < parens; ++i) w.U8(0x15);
  // 8000 levels make 8025 bytes of data, which fit one record. 30000 make 30025, which take a
  // FORMULA and three CONTINUE records.
  return Record(rec::kFormula, d);
}

TEST(ReadWorkbook, FormulasTooDeepToWriteBackAreKeptAsTheirValues) {
  std::vector<uint8_t> stream = WorkbookStream(OneSheetFile());
  // 8,000 levels: readable text, but deeper than the encoder takes; 30,000: longer than
  // any formula Excel writes. Either way the cell keeps its result and the file saves.
  for (int depth : {8000, 30000}) {
    // Names the depth in a failure message, as both rounds run the same checks.
    SCOPED_TRACE(depth);
    auto book = ReadWorkbook(WithStream(InsertAt(stream, LastEof(stream), NestedFormulaRecord(depth))));
    EXPECT_EQ(book->Sheet(0).FindCell(2, 1)->value, workbook::CellValue(1.0));
    ASSERT_EQ(book->droppedOnOpen.size(), 1u);
    EXPECT_NE(book->droppedOnOpen[0].find("formula in A2 kept as its value"), std::string::npos);
    EXPECT_NO_THROW(WriteWorkbook(*book));
  }
}

TEST(ReadWorkbook, SharedAndArrayFormulas) {
  // Cells B1 and B2 use one shared formula "=A<row>*2"; D1:D2 hold an array formula.
  std::vector<uint8_t> stream = WorkbookStream(OneSheetFile());
  std::vector<uint8_t> cells;
  // A FORMULA record that holds no expression of its own, just a pointer to the cell where the
  // shared or array formula is anchored. Rows and columns count from 0.
  auto formulaCell = [&](uint16_t row, uint16_t col, double cached, uint16_t masterRow, uint16_t masterCol) {
    std::vector<uint8_t> d;
    ByteWriter w(d);
    w.U16(row);
    w.U16(col);
    w.U16(15);
    w.F64(cached);
    w.U16(0x0008);
    w.U32(0);
    // The pointer token takes 5 bytes: 0x01, then the row and the column of the anchor.
    w.U16(5);
    w.U8(0x01);
    w.U16(masterRow);
    w.U16(masterCol);
    auto r = Record(rec::kFormula, d);
    cells.insert(cells.end(), r.begin(), r.end());
  };
  // B1 points at itself and is the anchor; the record with the shared expression comes directly
  // after it.
  formulaCell(0, 1, 2, 0, 1);
  std::vector<uint8_t> shr;
  {
    // Rows 0 to 1 and columns 1 to 1, so B1:B2. Rows take two bytes each, columns one.
    ByteWriter w(shr);
    w.U16(0);
    w.U16(1);
    w.U8(1);
    w.U8(1);
    w.U8(0);
    w.U8(2);
    // The reference is relative: row offset 0 and column offset 0xFF, which is -1. Seen from B1 it
    // is A1, seen from B2 it is A2. 0x1E 0x02 0x00 is the integer 2 and 0x05 the multiplication.
    const uint8_t tokens[] = {0x4C, 0x00, 0x00, 0xFF, 0xC0, 0x1E, 0x02, 0x00, 0x05};  // A<same row>*2
    w.U16(sizeof tokens);
    w.Bytes(tokens);
  }
  auto s = Record(rec::kShrFmla, shr);
  cells.insert(cells.end(), s.begin(), s.end());
  // B2 has no expression record after it, so its text must come from the one stored behind B1.
  formulaCell(1, 1, 4, 0, 1);
  formulaCell(0, 3, 7, 0, 3);
  std::vector<uint8_t> array;
  {
    // Rows 0 to 1 and columns 3 to 3, so D1:D2.
    ByteWriter w(array);
    w.U16(0);
    w.U16(1);
    w.U8(3);
    w.U8(3);
    w.U16(0);
    w.U32(0);
    // The area A1:A2, then a call of SUM with one argument.
    const uint8_t tokens[] = {0x65, 0, 0, 1, 0, 0, 0xC0, 0, 0xC0, 0x42, 1, 4, 0};
    w.U16(sizeof tokens);
    w.Bytes(tokens);
  }
  auto a = Record(rec::kArray, array);
  cells.insert(cells.end(), a.begin(), a.end());
  formulaCell(1, 3, 8, 0, 3);
  auto book = ReadWorkbook(WithStream(InsertAt(stream, LastEof(stream), cells)));
  const workbook::Worksheet& sheet = book->Sheet(0);
  EXPECT_EQ(sheet.FindCell(1, 2)->value, workbook::CellValue(Formula{"=A1*2", 2.0}));
  EXPECT_EQ(sheet.FindCell(2, 2)->value, workbook::CellValue(Formula{"=A2*2", 4.0}));
  // The cached results stay as plain numbers. A formula in each cell would no longer be one array
  // formula.
  EXPECT_EQ(sheet.FindCell(1, 4)->value, workbook::CellValue(7.0));
  EXPECT_EQ(sheet.FindCell(2, 4)->value, workbook::CellValue(8.0));
  // Two cells share the array formula, yet it is reported once.
  EXPECT_EQ(book->droppedOnOpen, std::vector<std::string>{"sheet \"S\": array formulas (kept as their values)"});
}

// The check made as a cell is written refuses what the save would, and only that: names and
// other sheets are looked up in the workbook it is written to.
TEST(UnsavableFormula, RefusesWhatTheSaveWouldForTheWorkbookItIsWrittenTo) {
  workbook::Workbook book;
  // Held while a second sheet is added and in every round below, so the sheet must stay where it
  // is.
  workbook::Worksheet& s = book.AddSheet("S");
  book.AddSheet("My data");
  book.names.push_back(workbook::DefinedName{"Rate", -1, "S!$A$1"});
  struct {
    const char* formula;
    const char* refused;  // part of the reason, nullptr when it can be saved
  } cases[] = {
      {"=SUM(A1:A31)", nullptr},
      {"='My data'!A1+1", nullptr},
      {"=Rate*2", nullptr},
      {"=rate*2", nullptr},
      {"=TRUE", nullptr},
      {"=Nowhere!A1", "there is no sheet named \"Nowhere\""},
      {"=Unknown+1", "\"Unknown\" is neither a function nor a defined name"},
      {"=IFERROR(A1,0)", "IFERROR is not a function"},
      {"=SUM(IW1:IW3)", ""},  // past IV: refused, whether read as a name or as a reference
  };
  for (const auto& c : cases) {
    // The tokens are dereferenced without a test, so each formula in the table has to tokenize,
    // the refused ones included. The refusal must come from the check itself.
    std::optional<std::string> why = UnsavableFormula(book, c.formula, *workbook::TokenizeFormula(c.formula, book.limits()));
    if (!c.refused) {
      EXPECT_FALSE(why) << c.formula << ": " << *why;
      s.SetValue(1, 1, Formula{c.formula, {}});
      // Saving the same formula proves that the check and the writer agree, in both directions.
      EXPECT_NO_THROW(WriteWorkbook(book)) << c.formula;
      continue;
    }
    ASSERT_TRUE(why) << c.formula;
    // An empty part is found in any text, so the last case asks for a refusal without fixing its
    // wording.
    EXPECT_NE(why->find(c.refused), std::string::npos) << *why;
    // The same cell is overwritten in each round, so a refused formula does not stay behind to
    // spoil the next save.
    s.SetValue(1, 1, Formula{c.formula, {}});
    EXPECT_THROW(WriteWorkbook(book), RuntimeError) << c.formula;
  }
}

TEST(WriteWorkbook, FormulasAreSavedWithTheirCalculatedResultsOfEveryKind) {
  workbook::Workbook book;
  workbook::Worksheet& s = book.AddSheet("S");
  struct {
    Formula formula;
    // The type of the cached result itself, so a table entry can hold a number, text, boolean or
    // error.
    decltype(Formula::cached) saved;
  } cases[] = {
      {{"=1.5", {}}, 1.5},
      {{"=\"te\"&\"xt\"", {}}, std::string("text")},
      {{"=\"\"", {}}, std::string("")},
      {{"=1<2", {}}, true},
      {{"=NA()", {}}, workbook::CellError::NA},
      {{"=A1*2", 999.0}, 3.0},                              // a result read earlier, now stale
      {{"=SUMPRODUCT(A1,A1)", 2.25}, std::string("")},    // left to the opening program
  };
  // Case i goes to row i + 1. The first case must stay first: =A1*2 reads its 1.5 and so gives 3,
  // in place of the stale 999.
  for (size_t i = 0; i < std::size(cases); ++i) s.SetValue(int(i) + 1, 1, cases[i].formula);
  auto back = ReadWorkbook(WriteWorkbook(book));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(std::get<Formula>(back->Sheet(0).FindCell(int(i) + 1, 1)->value).cached, cases[i].saved)
        << cases[i].formula.text;
}

TEST(WriteWorkbook, TheDefaultStyleIsTheFilesNormalStyle) {
  workbook::Workbook book;
  workbook::CellStyle normal;
  normal.font.name = "宋体";
  normal.font.heightTwips = 220;
  normal.numberFormat = "0.00";
  // The default has to be set before any style is interned. The last check below shows that a
  // later change is refused.
  book.styles.SetDefault(normal);
  workbook::CellStyle bold = normal;
  bold.font.weight = 700;
  workbook::Worksheet& s = book.AddSheet("S");
  s.SetValue(1, 1, 1.5);
  s.SetCell(1, 2, {std::string("x"), book.styles.Intern(bold)});
  auto back = ReadWorkbook(WriteWorkbook(book));
  EXPECT_EQ(back->styles.Get(0), normal);
  // Style id 0 is the default, so a cell that was given no style must come back with 0 and not
  // with an equal copy under another id.
  EXPECT_EQ(back->Sheet(0).FindCell(1, 1)->style, 0u) << "cells in the default format stay unformatted";
  EXPECT_EQ(back->styles.Get(back->Sheet(0).FindCell(1, 2)->style), bold);
  EXPECT_THROW(back->styles.SetDefault(bold), std::logic_error) << "ids were chosen against the old default";
}

TEST(WriteWorkbook, RichTextKeepsItsRunsAndTheirFonts) {
  workbook::Workbook book;
  workbook::CellStyle normal;
  normal.font.name = "宋体";
  book.styles.SetDefault(normal);
  workbook::Font red = normal.font, latin = normal.font;
  red.colour = 10;
  red.weight = 700;
  latin.name = "Arial";
  workbook::Worksheet& s = book.AddSheet("S");
  // Offsets are bytes of UTF-8: "考勤" is 6, "𝐀" (beyond the BMP) 4 bytes and 2 UTF-16 units.
  const std::string title = "考勤𝐀 Report";
  // The file counts UTF-16 units, so bytes 6, 10 and 11 become units 2, 4 and 5 on the way out and
  // must be turned back on reading.
  const workbook::TextRuns runs = {{6, latin}, {10, red}, {11, normal.font}};
  s.SetCell(1, 1, {title, 0, runs});
  s.SetValue(2, 1, title);  // the same text, plain: a string of its own
  // A run at offset 0 recolours the text from its first character, while the cell keeps its own
  // style.
  s.SetCell(3, 1, {title, 0, {{0, red}}});
  // A long rich text whose runs reach into a CONTINUE record.
  std::string longText(9000, 'x');
  workbook::TextRuns many;
  // The fonts alternate because a run that repeats the font before it is left out on reading. 9000
  // characters and 1000 runs of 4 bytes come to about 13000 bytes, more than one record's 8224.
  for (uint32_t i = 0; i < 1000; ++i) many.push_back({8000 + i, i % 2 ? red : latin});
  s.SetCell(4, 1, {longText, 0, many});
  auto back = ReadWorkbook(WriteWorkbook(book));
  const workbook::Worksheet& t = back->Sheet(0);
  EXPECT_EQ(*t.FindCell(1, 1), (workbook::Cell{title, 0, runs}));
  // Shares its text with A1 but must not share its runs: strings are told apart by both.
  EXPECT_EQ(*t.FindCell(2, 1), (workbook::Cell{title, 0}));
  EXPECT_EQ(*t.FindCell(3, 1), (workbook::Cell{title, 0, {{0, red}}}));
  EXPECT_EQ(t.FindCell(4, 1)->runs, many);
  EXPECT_TRUE(back->droppedOnOpen.empty());
}

TEST(ReadWorkbook, RunsThatChangeNothingOrPointPastTheTextAreLeftOut) {
  // Runs as a file may hold them, read against a cell in the default font (font 0).
  workbook::Workbook book;
  workbook::Font bold;
  bold.weight = 700;
  workbook::Worksheet& s = book.AddSheet("S");
  s.SetCell(1, 1, {std::string("abcdef"), 0, {{2, bold}}});
  std::vector<uint8_t> file = WriteWorkbook(book);
  auto back = ReadWorkbook(file);
  ASSERT_EQ(back->Sheet(0).FindCell(1, 1)->runs.size(), 1u);
  ReadContext ctx;
  // The file format skips font index 4, so index 5 in the runs below means the fifth entry here,
  // the bold one. Index 0 is the cell's font.
  ctx.fonts = {workbook::Font{}, workbook::Font{}, workbook::Font{}, workbook::Font{}, bold};
  const workbook::Font plain;
  struct Case {
    const char* what;
    std::vector<FileRun> runs;
    workbook::TextRuns kept;
  };
  // The table covers what a reader has to clean up: runs are put in order of position, then those
  // that change nothing, or start at or after the end of the text, are left out.
  const Case cases[] = {
      {"a run in the cell's font", {{0, 0}}, {}},
      {"the same font twice", {{1, 5}, {3, 5}}, {{1, bold}}},
      {"back to the cell's font", {{1, 5}, {3, 0}}, {{1, bold}, {3, plain}}},
      {"past the end", {{1, 5}, {6, 0}, {9, 0}}, {{1, bold}}},
      {"two at one place: the later", {{2, 0}, {2, 5}}, {{2, bold}}},
      {"out of order", {{4, 5}, {2, 0}}, {{4, bold}}},
      {"a font index past the table", {{1, 99}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ctx.RunsOf("abcdef", c.runs, plain), c.kept) << c.what;
}

TEST(WriteWorkbook, FittedAndHiddenRowsKeepTheirHeights) {
  workbook::Workbook book;
  workbook::Worksheet& s = book.AddSheet("S");
  // customHeight stays false, and the comparison of whole rows below checks that the flag comes
  // back as false with the height.
  s.MutableRow(1).heightTwips = 358;  // fitted, not set by hand
  s.MutableRow(2).heightTwips = 400;
  // A hidden row must keep its 400 twips, or showing it again would give it another height.
  s.MutableRow(2).hidden = true;
  s.SetValue(1, 1, std::string("title"));
  auto back = ReadWorkbook(WriteWorkbook(book));
  ASSERT_NE(back->Sheet(0).FindRow(1), nullptr);
  EXPECT_EQ(*back->Sheet(0).FindRow(1), *s.FindRow(1));
  ASSERT_NE(back->Sheet(0).FindRow(2), nullptr);
  EXPECT_EQ(*back->Sheet(0).FindRow(2), *s.FindRow(2));
}

TEST(WriteWorkbook, KeepsSummaryStreamsAndMoreThanOneRecordOfMergedAreas) {
  auto book = testing::BuildSampleWorkbook();
  // The bytes are no valid summary. The stream is carried through unread, so any content must come
  // back the same.
  book->keptStreams.push_back({"\005SummaryInformation", std::vector<uint8_t>(200, 7)});
  book->date1904 = true;
  book->activeSheet = 1;
  book->firstVisibleTab = 1;
  book->palette[10] = 0x123456;
  // The sheet is added before the reference below is taken.
  book->AddSheet("Hidden").hidden = true;
  workbook::Worksheet& s = book->Sheet(1);
  // Each area takes 8 bytes, so 2100 of them need 16800, more than two records of 8224 can hold.
  // They lie in columns E and F, two rows each, and do not overlap.
  for (int i = 0; i < 2100; ++i) s.mergedAreas.push_back({i * 2 + 1, 5, i * 2 + 2, 6});
  // Rows 2 to 1027 make 1026 breaks. One more is refused, as the save test further down shows.
  for (int r = 2; r <= 1027; ++r) s.rowBreaks.push_back(r);  // the most one record holds
  s.MutableColumn(256).width256 = 1000;
  s.MutableColumn(256).customWidth = true;
  // Row 65536 and column 256 are the last ones the format can address, cell IV65536.
  s.SetValue(65536, 256, std::string("last cell"));
  auto back = ReadWorkbook(WriteWorkbook(*book));
  testing::ExpectSameWorkbook(*book, *back);
}

TEST(WriteWorkbook, RecordsOfFixedSizeHaveIt) {
  // Readers take some records' sizes on trust; an empty sheet has its own DIMENSIONS.
  auto book = testing::BuildSampleWorkbook();
  book->AddSheet("Empty");
  struct Size {
    uint16_t type;
    size_t bytes;
  } sizes[] = {
      {rec::kBof, 16},        {rec::kWindow1, 18},     {rec::kXf, 20},        {rec::kDateMode, 2},
      {rec::kCodePage, 2},    {rec::kDimensions, 14},  {rec::kRow, 16},       {rec::kColInfo, 12},
      {rec::kWindow2, 18},    {rec::kSetup, 34},       {rec::kScl, 4},        {rec::kPane, 10},
      {rec::kWsBool, 2},      {rec::kDefaultRowHeight, 4}, {rec::kDefColWidth, 2},
      {rec::kLeftMargin, 8},  {rec::kHCenter, 2},      {rec::kPrintGridlines, 2},
      {rec::kBlank, 6},       {rec::kRk, 10},          {rec::kNumber, 14},    {rec::kLabelSst, 10},
      {rec::kBoolErr, 8},     {rec::kCountry, 4},      {rec::kEof, 0},
  };
  std::vector<uint8_t> stream = WorkbookStream(WriteWorkbook(*book));
  RecordReader reader(stream);
  xls::Record r;
  std::map<uint16_t, size_t> seen;
  while (reader.Next(r)) {
    // Records that are not in the table pass unchecked.
    for (const Size& s : sizes)
      if (s.type == r.type) {
        ++seen[r.type];
        EXPECT_EQ(r.data.size(), s.bytes) << "record " << HexWord(r.type) << " at " << r.offset;
      }
  }
  // A size check that no record reached would pass unnoticed, so each type in the table must have
  // turned up at least once.
  for (const Size& s : sizes) EXPECT_GT(seen[s.type], 0u) << "no record " << HexWord(s.type);
  // One for each sheet: Data, Other sheet and Empty.
  EXPECT_EQ(seen[rec::kDimensions], 3u);
}

TEST(WriteWorkbook, RowsGoInBlocksOf32WithTheirRowRecordsFirst) {
  // Rows with properties only: in a block without cells, beside cells, past the last
  // cell, and the sheet's last row; cells at the last column and across block borders.
  workbook::Workbook book;
  workbook::Worksheet& s = book.AddSheet("S");
  // Row numbers count from 1 here and from 0 in the file, so row 40 is stored as 39, in the block
  // from 32 to 63.
  for (int row : {40, 100, 5000, 65536}) {
    s.MutableRow(row).heightTwips = 500;
    s.MutableRow(row).customHeight = true;
  }
  for (int row : {1, 32, 33, 100, 101, 65535}) {
    s.SetValue(row, 1, double(row));
    s.SetValue(row, 256, std::string("r") + std::to_string(row));
  }
  book.AddSheet("Empty");
  const std::vector<uint8_t> stream = WorkbookStream(WriteWorkbook(book));
  RecordReader reader(stream);
  xls::Record r;
  std::vector<int> rowRecords, cellRows;
  int sheets = 0;
  int lastRow = -1;
  while (reader.Next(r)) {
    // The first BOF opens the workbook globals, the second the first sheet, and the third the
    // empty sheet, where the test stops looking.
    if (r.type == rec::kBof) ++sheets;
    if (sheets != 2) continue;  // the first sheet's records
    if (r.type == rec::kRow) {
      const int row = LoadU16(r.data.data());
      EXPECT_GT(row, lastRow) << "ROW records go down the sheet";
      rowRecords.push_back(row);
      lastRow = row;
    } else if (r.type == rec::kRk || r.type == rec::kLabelSst) {
      const int row = LoadU16(r.data.data());
      cellRows.push_back(row);
      ASSERT_FALSE(rowRecords.empty());
      // Integer division gives the block: rows 99 and 100 both fall in block 3. A cell ahead of
      // its block's ROW records, or after the next block's, gives a different number.
      EXPECT_EQ(row / 32, rowRecords.back() / 32) << "cells of row " << row << " follow their block's rows";
      EXPECT_NE(std::find(rowRecords.begin(), rowRecords.end(), row), rowRecords.end());
    }
  }
  // Six rows with cells and four with properties, of which row 100 is both, so nine records.
  EXPECT_EQ(rowRecords, (std::vector<int>{0, 31, 32, 39, 99, 100, 4999, 65534, 65535}));
  // Two cells in each of six rows, a number and a text.
  EXPECT_EQ(cellRows.size(), 12u);
  auto back = ReadWorkbook(WriteWorkbook(book));
  testing::ExpectSameWorkbook(book, *back);
}

TEST(SaveWorkbook, WritesTheBytesOfWriteWorkbook) {
  // Large enough to pass the sheet buffer's first guess, with a stream kept from a file.
  auto book = testing::BuildSampleWorkbook();
  book->keptStreams.push_back({"\005SummaryInformation", std::vector<uint8_t>(200, 7)});
  workbook::Worksheet& s = book->Sheet(0);
  // 300 formulas with 200 characters of text each add more than 60000 bytes to the sheet.
  for (int row = 100; row < 400; ++row)
    s.SetValue(row, 3, workbook::Formula{"=\"" + std::string(200, 'f') + "\"&A" + std::to_string(row), {}});
  auto dir = testing::TempFolder("save_bytes");
  const std::string path = (dir / "out.xls").string();
  SaveWorkbook(*book, path);
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> saved{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(saved, WriteWorkbook(*book));
  workbook::Workbook tiny;
  tiny.AddSheet("T");
  // Saves a much smaller workbook over the larger one. Bytes left from the old file would make the
  // comparison below fail.
  SaveWorkbook(tiny, path);
  std::ifstream again(path, std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(again), {}), WriteWorkbook(tiny));
}

TEST(SaveWorkbook, WhatCannotBeWrittenRaises1004AndLeavesTheFileAsItWas) {
  auto dir = testing::TempFolder("save");
  std::string path = (dir / "out.xls").string();
  // Stands for a user's earlier file. Every refused save must leave exactly this text behind.
  std::ofstream(path) << "previous";
  struct Case {
    const char* what;
    std::function<void(workbook::Workbook&)> change;
    const char* message;
  } cases[] = {
      {"formula", [](auto& b) { b.Sheet(0).SetValue(3, 2, Formula{"=IFERROR(A1,0)", {}}); },
       "Sheet \"Data\" cell B3: Cannot write the formula \"=IFERROR(A1,0)\": IFERROR is not a function"},
      {"name", [](auto& b) { b.names.push_back({"Bad", -1, "Nowhere!$A$1", false, false}); },
       "Defined name \"Bad\": Cannot write the formula"},
      {"sheet name", [](auto& b) { b.Sheet(1).SetName(std::string(32, 's')); }, "must have 1 to 31 characters"},
      {"header", [](auto& b) { b.Sheet(0).pageSetup.header = std::string(300, 'h'); }, "longer than the 255"},
      {"no sheets", [](auto& b) { b.RemoveSheet(1); b.RemoveSheet(0); }, "it has no sheet"},
      {"cell text", [](auto& b) { b.Sheet(0).SetValue(40, 1, std::string(32768, 't')); },
       "text of 32768 characters is longer than the 32767 a cell can hold"},
      {"page breaks",
       [](auto& b) {
         // Rows 2 to 1028 make 1027 breaks, one over the limit.
         for (int r = 2; r <= 1028; ++r) b.Sheet(1).rowBreaks.push_back(r);
       },
       "sheet \"Other sheet\" has 1027 manual page breaks one way, more than the 1026"},
  };
  for (const Case& c : cases) {
    // A fresh sample for each case, so that one change cannot cause the refusal expected of
    // another.
    auto book = testing::BuildSampleWorkbook();
    c.change(*book);
    try {
      xls::SaveWorkbook(*book, path);
      // Records the failure but does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << " was saved";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004) << c.what;
      EXPECT_NE(e.description().find(c.message), std::string::npos) << c.what << ": " << e.description();
    }
    std::ifstream in(path);
    // Read back after each case, because a save that raised the right error could still have
    // emptied the file.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "previous") << c.what;
  }
  xls::SaveWorkbook(*testing::BuildSampleWorkbook(), path);
  // The count covers the failed saves above as well: a temporary file left by any of them would
  // make it more than 1.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
      << "only the saved file, no temporary left";
  EXPECT_NO_THROW(xls::LoadWorkbook(path));
  try {
    // The folder does not exist, and the save must report that as 76 and not create it.
    xls::SaveWorkbook(*testing::BuildSampleWorkbook(), (dir / "missing" / "x.xls").string());
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 76) << e.description();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kq::xls

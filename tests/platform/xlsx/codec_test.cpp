// The writer's packages read back as the same workbook, in the schema's order, the same
// bytes every time; what the format cannot hold is refused by name.
#include <gtest/gtest.h>

#include <span>

#include "platform/basic/clock.h"
#include "platform/basic/runtime_error.h"
#include "platform/xlsx/workbook_reader.h"
#include "platform/xlsx/workbook_writer.h"
#include "platform/xlsx/zip_reader.h"
#include "tests/platform/xls/sample_workbook.h"
#include "tests/platform/xls/workbook_compare.h"
#include "tests/support/fixed_clock.h"

namespace kq::xlsx {
namespace {

// Only a view: the string must outlive every use of the span. A temporary passed in lasts until
// the end of the full expression.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

using kq::test::FixedClock;

// A part that is not in the package gives an empty text, so a later search in it finds nothing.
std::string Part(const std::string& package, const std::string& name) {
  ZipReader zip(Bytes(package));
  return zip.ReadWhole(name).value_or("");
}

TEST(XlsxCodec, SampleWorkbookReadsBackTheSame) {
  // Writing calculates the formulas and the comparison calculates them again, so the time has to
  // stand still for the whole test.
  FixedClock clock;
  auto book = xls::testing::BuildSampleWorkbook();
  xls::testing::AddSampleRichText(*book);
  const std::string bytes = WriteWorkbook(*book);
  auto back = ReadWorkbook(Bytes(bytes));
  EXPECT_EQ(back->Sheet(0).FindCell(8, 1)->runs, book->Sheet(0).FindCell(8, 1)->runs);
  // Here a formula that was not calculated reads back with the empty result, not with the empty
  // text that the helper assumes by default.
  xls::testing::ExpectSameWorkbook(*book, *back, workbook::FormulaResult());
  // The streamed message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(back->droppedOnOpen.empty()) << back->droppedOnOpen.front();
  // And once more from what was read: nothing drifts on a second pass.
  const std::string again = WriteWorkbook(*back);
  // Compares the second package with a third one, written after reading the second. Going part by
  // part lets a failure name the part that changed.
  for (const char* part : {"xl/workbook.xml", "xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"})
    EXPECT_EQ(Part(again, part), Part(WriteWorkbook(*ReadWorkbook(Bytes(again))), part)) << part;
}

TEST(XlsxCodec, EqualWorkbooksGiveEqualBytes) {
  FixedClock clock;
  auto book = xls::testing::BuildSampleWorkbook();
  // A plain comparison in EXPECT_TRUE keeps a failure from printing two binary packages.
  EXPECT_TRUE(WriteWorkbook(*book) == WriteWorkbook(*book));
}

TEST(XlsxCodec, SheetChildrenFollowTheSchemaOrder) {
  FixedClock clock;
  auto book = xls::testing::BuildSampleWorkbook();
  const std::string sheet = Part(WriteWorkbook(*book), "xl/worksheets/sheet1.xml");
  // Opening tags without their closing bracket, so attributes do not matter. All of them must be
  // present, which relies on the sample workbook using each feature.
  const char* order[] = {"<sheetPr",    "<dimension",  "<sheetViews", "<sheetFormatPr", "<cols",
                         "<sheetData",  "<mergeCells", "<printOptions", "<pageMargins", "<pageSetup",
                         "<headerFooter", "<rowBreaks", "<colBreaks"};
  size_t last = 0;
  for (const char* element : order) {
    const size_t at = sheet.find(element);
    // npos is the largest size_t and would pass the order check below, so a missing element has to
    // stop the test here.
    ASSERT_NE(at, std::string::npos) << element;
    EXPECT_GT(at, last) << element << " out of order";
    last = at;
  }
  // A row break before row 10 is the 0-based index of row 10's first row: 9.
  EXPECT_NE(sheet.find("<brk id=\"9\""), std::string::npos);
  const std::string styles = Part(WriteWorkbook(*book), "xl/styles.xml");
  // Offsets start afresh, as this is another part.
  last = 0;
  for (const char* element : {"<numFmts", "<fonts", "<fills", "<borders", "<cellStyleXfs", "<cellXfs", "<cellStyles"}) {
    const size_t at = styles.find(element);
    ASSERT_NE(at, std::string::npos) << element;
    EXPECT_GT(at, last) << element << " out of order";
    last = at;
  }
}

TEST(XlsxCodec, TextsKeepEveryCharacter) {
  // Each text is hard for XML in its own way: markup characters, outer spaces, line breaks,
  // control characters that XML 1.0 forbids, a literal that looks like an escape and could come
  // back as "A", characters of three and four UTF-8 bytes, and a CDATA end.
  const std::vector<std::string> texts = {
      "a < b & c > \"d\"", "  leading and trailing  ", "line\nbreak\ttab", "\x01 control \x1F",
      "_x0041_ stays literal", "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80", "]]> and &amp;"};
  workbook::Workbook book;
  workbook::Worksheet& sheet = book.AddSheet("T");
  // Rows count from 1, so text 0 goes to row 1.
  for (size_t i = 0; i < texts.size(); ++i) sheet.SetValue(int(i) + 1, 1, texts[i]);
  sheet.SetValue(1, 2, workbook::Formula{"=\"<&>\"&A1", {}});
  book.names.push_back({"Quoted", -1, "\"a&b\"", false, false});
  auto back = ReadWorkbook(Bytes(WriteWorkbook(book)));
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(back->Sheet(0).FindCell(int(i) + 1, 1)->value, workbook::CellValue(texts[i])) << i;
  EXPECT_EQ(std::get<workbook::Formula>(back->Sheet(0).FindCell(1, 2)->value).text, "=\"<&>\"&A1");
  EXPECT_EQ(back->names.at(0).formula, "\"a&b\"");
}

TEST(XlsxCodec, FormulasCarryTheirCalculatedResults) {
  workbook::Workbook book;
  workbook::Worksheet& sheet = book.AddSheet("F");
  // The formulas below all refer to this 4, so their results follow from it: 8, "big", true and a
  // division error.
  sheet.SetValue(1, 1, 4.0);
  sheet.SetValue(2, 1, workbook::Formula{"=A1*2", 999.0});             // stale result from a file
  sheet.SetValue(3, 1, workbook::Formula{"=IF(A1>3,\"big\",\"small\")", {}});
  sheet.SetValue(4, 1, workbook::Formula{"=A1>3", {}});
  sheet.SetValue(5, 1, workbook::Formula{"=A1/0", {}});
  sheet.SetValue(6, 1, workbook::Formula{"=NOSUCHFUNCTION(A1)", {}});  // left to the reader
  const std::string bytes = WriteWorkbook(book);
  const std::string part = Part(bytes, "xl/worksheets/sheet1.xml");
  // The type attribute follows the result: none for a number, then str, b and e. The leading
  // equals sign is dropped, and 4*2 gives 8 in place of the stale 999.
  EXPECT_NE(part.find("<c r=\"A2\"><f>A1*2</f><v>8</v></c>"), std::string::npos) << part;
  EXPECT_NE(part.find("<c r=\"A3\" t=\"str\"><f>IF(A1&gt;3,\"big\",\"small\")</f><v>big</v></c>"), std::string::npos) << part;
  EXPECT_NE(part.find("<c r=\"A4\" t=\"b\"><f>A1&gt;3</f><v>1</v></c>"), std::string::npos) << part;
  EXPECT_NE(part.find("<c r=\"A5\" t=\"e\"><f>A1/0</f><v>#DIV/0!</v></c>"), std::string::npos) << part;
  // No value element at all, so a reader cannot take a placeholder for a result.
  EXPECT_NE(part.find("<c r=\"A6\"><f>NOSUCHFUNCTION(A1)</f></c>"), std::string::npos) << part;
  auto back = ReadWorkbook(Bytes(bytes));
  EXPECT_EQ(std::get<workbook::Formula>(back->Sheet(0).FindCell(2, 1)->value).cached, workbook::FormulaResult(8.0));
  // The missing value element reads back as the empty result.
  EXPECT_EQ(std::get<workbook::Formula>(back->Sheet(0).FindCell(6, 1)->value).cached, workbook::FormulaResult());
}

TEST(XlsxCodec, RefusesWhatThePackageCannotHold) {
  // `make` fills an empty workbook with one thing the writer refuses; `message` is a fragment of
  // the expected description.
  struct Case {
    const char* what;
    std::function<void(workbook::Workbook&)> make;
    const char* message;
  };
  // The name of 32 characters is one over the limit of 31.
  const Case cases[] = {
      {"no sheet", [](workbook::Workbook&) {}, "it has no sheet"},
      {"long sheet name", [](workbook::Workbook& b) { b.AddSheet(std::string(32, 'x')); }, "must have 1 to 31 characters"},
      {"name of no sheet",
       [](workbook::Workbook& b) {
         // With a sheet present, the refusal for having none cannot come first. The name's index 3
         // then points past the only sheet, 0.
         b.AddSheet("A");
         b.names.push_back({"N", 3, "A!$A$1", false, false});
       },
       "belongs to no sheet"},
  };
  for (const Case& c : cases) {
    workbook::Workbook book;
    c.make(book);
    try {
      WriteWorkbook(book);
      // Reached only when nothing was thrown. The failure is non-fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << c.what << " was written";
    } catch (const RuntimeError& e) {
      // The refusals share one number, so only the description tells which rule was broken.
      EXPECT_EQ(e.number(), 1004) << c.what;
      EXPECT_NE(e.description().find(c.message), std::string::npos) << c.what << ": " << e.description();
    }
  }
}

}  // namespace
}  // namespace kq::xlsx

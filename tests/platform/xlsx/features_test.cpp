// What designers add to a sheet beyond values and formats goes into the package and comes
// back: links, validation, conditional formats, comments, the filter, outline and protection;
// openpyxl finds them where it looks.
#include <gtest/gtest.h>

#include <zlib.h>

#include <span>

#include "platform/workbook/workbook.h"
#include "platform/xlsx/codec.h"
#include "platform/xlsx/workbook_reader.h"
#include "platform/xlsx/workbook_writer.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/platform/xls/workbook_compare.h"

namespace kq::xlsx {
namespace {

using namespace workbook;

// A PNG of w x h pixels in one colour, made here.
std::vector<uint8_t> Png(uint32_t w, uint32_t h) {
  // The fixed PNG signature; the chunks must follow it in the order IHDR, IDAT, IEND.
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Writes one chunk: the length of the data alone, the four-letter type, the data, and a CRC over
  // type and data together. Both numbers are big-endian, hence the shifts from the high byte down.
  // An empty IEND still has a CRC, made from its type.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(data.size() >> (8 * i)));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    const uLong crc = crc32(0, body.data(), uInt(body.size()));
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(crc >> (8 * i)));
  };
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {w, h})
    for (int i = 3; i >= 0; --i) ihdr.push_back(uint8_t(v >> (8 * i)));
  // Eight bits per channel and colour type 2, plain RGB, with the standard compression and filter
  // methods and no interlacing. The pixel loop below must therefore give three bytes per pixel.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", ihdr);
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < h; ++y) {
    // Each row starts with its filter type, 0 for none. At 40 x 30 a row takes 1 + 40 * 3 = 121
    // bytes, and the image 3630 before compression.
    raw.push_back(0);
    for (uint32_t x = 0; x < w; ++x) raw.insert(raw.end(), {200, 30, 30});
  }
  // The buffer starts at zlib's upper bound; compress replaces size with the length really used,
  // and the resize below cuts the unused tail so that it does not end up in the chunk.
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), uLong(raw.size()));
  packed.resize(size);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

// Builds the one workbook all the tests here share. The openpyxl test expects its cells, areas and
// texts literally, so a change here needs the same change in the expected lines there.
std::unique_ptr<Workbook> FeatureBook() {
  auto book = std::make_unique<Workbook>();
  Worksheet& s = book->AddSheet("S");
  book->AddSheet("Target").SetValue(1, 1, std::string("t"));
  for (int row : {1, 2, 4, 6}) s.SetValue(row, 1, "link " + std::to_string(row));
  // Four kinds of link: a web address with a fragment and a tooltip, one spread over the area
  // A2:B3, a relative file path, and a place inside the workbook, which has no target, only a
  // location.
  s.hyperlinks = {
      {{1, 1, 1, 1}, "https://example.com/page?q=1&r=2", "frag", "Open the page"},
      {{2, 1, 3, 2}, "mailto:someone@example.com", "", ""},
      {{4, 1, 4, 1}, "..\\docs\\readme.txt", "", ""},
      {{6, 1, 6, 1}, "", "Target!B3", ""},
  };
  s.protection = {true, SheetPasswordHash("abc"), true, true};
  s.outline = {false, false, false};
  // Rows 2 to 8 are at level 1 with rows 3 to 5 nested at level 2. The inner group is folded: its
  // rows are hidden and the collapsed mark goes on row 6, the row after it.
  for (int r = 2; r <= 8; ++r) s.MutableRow(r).outlineLevel = r >= 3 && r <= 5 ? 2 : 1;
  for (int r = 3; r <= 5; ++r) s.MutableRow(r).hidden = true;
  s.MutableRow(6).collapsed = true;
  s.MutableColumn(2).outlineLevel = 1;
  s.MutableColumn(4).collapsed = true;
  // Sets only the type, operator, areas and formulas; all other settings keep their defaults until
  // they are changed below by index, so the order of the list matters.
  auto rule = [](ValidationType type, ValidationOperator op, std::vector<CellRange> areas, std::string f1,
                 std::string f2 = "") {
    DataValidation v;
    v.type = type;
    v.op = op;
    v.areas = std::move(areas);
    v.formula1 = std::move(f1);
    v.formula2 = std::move(f2);
    return v;
  };
  // Areas are first row, first column, last row, last column: {2, 2, 5, 2} is B2:B5. The second
  // rule has two separate areas. A literal list keeps its quotation marks as part of the formula.
  // List and custom rules pass Between only to fill the argument.
  s.validations = {
      rule(ValidationType::WholeNumber, ValidationOperator::Between, {{2, 2, 5, 2}}, "1", "10"),
      rule(ValidationType::Decimal, ValidationOperator::Greater, {{2, 5, 2, 5}, {4, 5, 6, 6}}, "0.5"),
      rule(ValidationType::List, ValidationOperator::Between, {{2, 3, 2, 3}}, "\"red,green,\xE8\x93\x9D\""),
      rule(ValidationType::Custom, ValidationOperator::Between, {{2, 4, 3, 4}}, "AND(D2>B2,$A$1<>\"\")"),
  };
  s.validations[0].showInput = true;
  s.validations[0].promptTitle = "Input";
  s.validations[0].prompt = "Enter 1..10";
  s.validations[0].errorStyle = ValidationErrorStyle::Warning;
  // The package attribute has the opposite sense: showDropDown set there hides the arrow. That is
  // why openpyxl is expected to print True for this rule.
  s.validations[2].showDropDown = false;
  s.validations[2].allowBlank = false;
  ConditionalFormat cf;
  cf.areas = {{2, 3, 7, 3}, {10, 3, 12, 3}};
  ConditionalRule expression;
  expression.kind = ConditionKind::Expression;
  expression.op = ConditionOperator::None;
  expression.formula1 = "C2>B2";
  expression.style.bold = true;
  expression.style.fontColour = 10;
  ConditionalRule between;
  between.kind = ConditionKind::CellValue;
  between.op = ConditionOperator::Between;
  between.formula1 = "1";
  between.formula2 = "5";
  between.style.fill = Fill{1, 13, kSystemBackground};
  // Turned off explicitly, so this rule has a font setting of its own; openpyxl then finds a font
  // for it and prints bold as False, not None.
  between.style.italic = false;
  Borders framed;
  framed.bottom.line = BorderLine::Thin;
  between.style.borders = framed;
  cf.rules = {expression, between};
  s.conditionalFormats = {cf};
  s.comments = {{2, 2, "Ann", "first line\nsecond", false, std::nullopt}, {5, 3, "Bob", "shown", true, std::nullopt}};
  // Filter columns count from 0 within the area, unlike sheet columns: in A10:C20, index 1 is
  // column B and index 2 is column C.
  s.autoFilter = AutoFilter{{10, 1, 20, 3}, {{1, {{FilterOperator::Greater, false, 5, ""}, {FilterOperator::Less, false, 9, ""}}, false},
                                             {2, {{FilterOperator::Equal, true, 0, "x"}}, true}}};
  // Repeats the area of the filter as a built-in name scoped to the first sheet, so the two must
  // be changed together.
  book->names.push_back({"_FilterDatabase", 0, "S!$A$10:$C$20", true, true});
  Font accent;
  accent.name = "Times New Roman";
  accent.weight = 700;
  accent.italic = true;
  accent.heightTwips = 240;
  // The run starts at character 6, counted from 0, which is the B of BOLD; the six characters
  // before it keep the font of the cell.
  s.SetCell(30, 1, {std::string("plain BOLD"), 0, {{6, accent}}});
  // One image in two places: a logo at every block.
  auto logo = std::make_shared<const std::vector<uint8_t>>(Png(40, 30));
  // Column 5 and row 22 hold the top left corner of the first picture, so its offsets fall in a
  // cell whose width and height are set explicitly.
  s.MutableColumn(5).width256 = 4000;
  s.MutableRow(22).heightTwips = 500;
  s.pictures = {{{22, 5, 100, 40, 25, 7, 512, 128, AnchorBehaviour::MoveAndSize}, ImageFormat::Png, logo, "Logo"},
                {{40, 2, 0, 0, 42, 3, 1000, 255, AnchorBehaviour::Move}, ImageFormat::Png, logo, "Logo 2"}};
  return book;
}

// A view, not a copy: the string must outlive the use of the span. In the round trip below the
// temporary package lives until the whole expression, and so the read, is done.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(XlsxFeatures, ReadBackTheSame) {
  auto book = FeatureBook();
  auto back = ReadWorkbook(Bytes(WriteWorkbook(*book)));
  xls::testing::ExpectSameWorkbook(*book, *back, FormulaResult());
  EXPECT_TRUE(back->droppedOnOpen.empty()) << back->droppedOnOpen.front();
}

TEST(XlsxFeatures, OneImageIsStoredOnce) {
  const std::string package = WriteWorkbook(*FeatureBook());
  size_t media = 0;
  // Entry names stand uncompressed in a zip, once before the data and once in the directory, so
  // they can be counted in the raw bytes. Two stored images would give four.
  for (size_t at = 0; (at = package.find("xl/media/image", at)) != std::string::npos; ++at) ++media;
  EXPECT_EQ(media, 2u) << "one local header and one directory entry";
}

// LibreOffice reads the pictures, comments, links and rules and writes them back where they were.
TEST(XlsxFeatures, LibreOfficeKeepsThem) {
  auto dir = xls::testing::TempFolder("xlsx_features_lo");
  const std::string path = (dir / "features.xlsx").string();
  auto book = FeatureBook();
  SaveWorkbook(*book, path);
  // The converted file keeps its name, so it needs a folder of its own to leave the original in
  // place.
  auto out = dir / "lo";
  std::filesystem::create_directories(out);
  auto r = xls::testing::SofficeConvert({path}, "xlsx:Calc MS Excel 2007 XML", out);
  // Judged by the file it should leave behind; the program's output is shown if there is none.
  ASSERT_TRUE(std::filesystem::exists(out / "features.xlsx")) << r.output;
  auto back = LoadWorkbook((out / "features.xlsx").string());
  const Worksheet& a = book->Sheet(0);
  const Worksheet& b = back->Sheet(0);
  // The loops below pair items by index, so equal counts are a condition for going on and the
  // order must be kept too.
  ASSERT_EQ(b.pictures.size(), a.pictures.size());
  for (size_t i = 0; i < a.pictures.size(); ++i) {
    EXPECT_EQ(b.pictures[i].anchor.firstRow, a.pictures[i].anchor.firstRow) << i;
    EXPECT_EQ(b.pictures[i].anchor.firstColumn, a.pictures[i].anchor.firstColumn) << i;
    EXPECT_EQ(b.pictures[i].anchor.lastRow, a.pictures[i].anchor.lastRow) << i;
    EXPECT_EQ(b.pictures[i].anchor.lastColumn, a.pictures[i].anchor.lastColumn) << i;
    ASSERT_TRUE(b.pictures[i].bytes);
    // Compares the image data, not the pointers: after loading, the bytes are separate from those
    // of the original book.
    EXPECT_EQ(*b.pictures[i].bytes, *a.pictures[i].bytes) << i;
  }
  // Rich text: LibreOffice keeps the runs and their fonts.
  const workbook::Cell* rich = b.FindCell(30, 1);
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->value, a.FindCell(30, 1)->value);
  ASSERT_EQ(rich->runs.size(), 1u);
  EXPECT_EQ(rich->runs[0].start, 6u);
  EXPECT_EQ(rich->runs[0].font.weight, 700);
  EXPECT_EQ(rich->runs[0].font.italic, true);
  EXPECT_EQ(rich->runs[0].font.name, "Times New Roman");
  ASSERT_EQ(b.comments.size(), a.comments.size());
  for (size_t i = 0; i < a.comments.size(); ++i) {
    EXPECT_EQ(b.comments[i].text, a.comments[i].text) << i;
    EXPECT_EQ(b.comments[i].row, a.comments[i].row) << i;
  }
  // LibreOffice keeps a link with the text of its cell: the area A2:B3 becomes A2's.
  ASSERT_EQ(b.hyperlinks.size(), a.hyperlinks.size());
  for (size_t i = 0; i < a.hyperlinks.size(); ++i) {
    EXPECT_EQ(b.hyperlinks[i].area.firstRow, a.hyperlinks[i].area.firstRow) << i;
    // A relative file path it rewrites against its own folder.
    if (a.hyperlinks[i].target.find(':') != std::string::npos || a.hyperlinks[i].target.empty())
      EXPECT_EQ(b.hyperlinks[i].target, a.hyperlinks[i].target) << i;
    else
      EXPECT_NE(b.hyperlinks[i].target.find("readme.txt"), std::string::npos) << b.hyperlinks[i].target;
  }
  EXPECT_EQ(b.validations.size(), a.validations.size());
  EXPECT_EQ(b.protection.enabled, true);
  EXPECT_EQ(b.FindRow(4)->outlineLevel, 2);
  std::filesystem::remove_all(dir);
}

TEST(XlsxFeatures, OpenpyxlFindsThem) {
  if (xls::testing::RunCommand(std::string(xls::testing::kPython) + " -c 'import openpyxl'").status != 0)
    GTEST_SKIP() << "python3-openpyxl is not installed";
  auto dir = xls::testing::TempFolder("xlsx_features");
  const std::string path = (dir / "features.xlsx").string();
  SaveWorkbook(*FeatureBook(), path);
  // Runs through python -c, so the package path arrives as argv[1]. It prints one labelled line
  // for each feature, in Python's own notation, which the expected texts below copy exactly.
  const std::string script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["S"]
print("links", [(c.coordinate, c.hyperlink.target, c.hyperlink.location, c.hyperlink.tooltip) for row in ws.iter_rows() for c in row if c.hyperlink])
print("validations", [(v.type, v.operator, str(v.sqref), v.formula1, v.formula2, v.showDropDown) for v in ws.data_validations.dataValidation])
print("rules", [(str(r.sqref), [(x.type, x.operator, x.formula, x.dxf.font.b if x.dxf and x.dxf.font else None) for x in r.rules]) for r in ws.conditional_formatting])
print("comments", [(c.coordinate, c.comment.author, c.comment.text) for row in ws.iter_rows() for c in row if c.comment])
print("protection", ws.protection.sheet, ws.protection.password)
print("outline", ws.row_dimensions[4].outline_level, ws.row_dimensions[6].collapsed, ws.column_dimensions["B"].outline_level, ws.sheet_properties.outlinePr.summaryBelow)
print("filter", ws.auto_filter.ref, [(f.colId, [(c.operator, c.val) for c in f.customFilters.customFilter]) for f in ws.auto_filter.filterColumn])
)";
  auto r = xls::testing::RunCommand(std::string(xls::testing::kPython) + " -c " + xls::testing::Quote(script) + " " +
                                    xls::testing::Quote(path));
  ASSERT_EQ(r.status, 0) << r.output;
  // openpyxl attaches a link to each cell of its area, so the one over A2:B3 appears four times. A
  // validation using between shows None as its operator, because the package leaves that default
  // out, while the conditional rule names it. CC1A is the stored hash of the password abc.
  // Backslashes are doubled once by Python and again for the C++ literal.
  for (const char* expected : {
           "links [('A1', 'https://example.com/page?q=1&r=2', 'frag', 'Open the page'), ('A2', 'mailto:someone@example.com', None, None), "
           "('B2', 'mailto:someone@example.com', None, None), ('A3', 'mailto:someone@example.com', None, None), "
           "('B3', 'mailto:someone@example.com', None, None), ('A4', '..\\\\docs\\\\readme.txt', None, None), ('A6', None, 'Target!B3', None)]",
           "validations [('whole', None, 'B2:B5', '1', '10', None), ('decimal', 'greaterThan', 'E2 E4:F6', '0.5', None, None), "
           "('list', None, 'C2', '\"red,green,蓝\"', None, True), ('custom', None, 'D2:D3', 'AND(D2>B2,$A$1<>\"\")', None, None)]",
           "rules [('C2:C7 C10:C12', [('expression', None, ['C2>B2'], True), ('cellIs', 'between', ['1', '5'], False)])]",
           "comments [('B2', 'Ann', 'first line\\nsecond'), ('C5', 'Bob', 'shown')]",
           "protection True CC1A",
           "outline 2 True 1 False",
           "filter A10:C20 [(1, [('greaterThan', '5'), ('lessThan', '9')]), (2, [(None, 'x')])]",
       })
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\nin:\n" << r.output;
  // A failed ASSERT returns before this line, and the folder then stays with the files in it.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kq::xlsx

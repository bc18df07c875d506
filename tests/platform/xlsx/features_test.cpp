// What designers add to a sheet beyond values and formats goes into the package and comes
// back: links, validation, conditional formats, comments, the filter, outline and protection;
// openpyxl finds them where it looks.
#include <gtest/gtest.h>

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

std::unique_ptr<Workbook> FeatureBook() {
  auto book = std::make_unique<Workbook>();
  Worksheet& s = book->AddSheet("S");
  book->AddSheet("Target").SetValue(1, 1, std::string("t"));
  s.SetValue(1, 1, std::string("links"));
  s.hyperlinks = {
      {{1, 1, 1, 1}, "https://example.com/page?q=1&r=2", "frag", "Open the page"},
      {{2, 1, 3, 2}, "mailto:someone@example.com", "", ""},
      {{4, 1, 4, 1}, "..\\docs\\readme.txt", "", ""},
      {{6, 1, 6, 1}, "", "Target!B3", ""},
  };
  s.protection = {true, SheetPasswordHash("abc"), true, true};
  s.outline = {false, false, false};
  for (int r = 2; r <= 8; ++r) s.MutableRow(r).outlineLevel = r >= 3 && r <= 5 ? 2 : 1;
  for (int r = 3; r <= 5; ++r) s.MutableRow(r).hidden = true;
  s.MutableRow(6).collapsed = true;
  s.MutableColumn(2).outlineLevel = 1;
  s.MutableColumn(4).collapsed = true;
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
  between.style.italic = false;
  Borders framed;
  framed.bottom.line = BorderLine::Thin;
  between.style.borders = framed;
  cf.rules = {expression, between};
  s.conditionalFormats = {cf};
  s.comments = {{2, 2, "Ann", "first line\nsecond", false, std::nullopt}, {5, 3, "Bob", "shown", true, std::nullopt}};
  s.autoFilter = AutoFilter{{10, 1, 20, 3}, {{1, {{FilterOperator::Greater, false, 5, ""}, {FilterOperator::Less, false, 9, ""}}, false},
                                             {2, {{FilterOperator::Equal, true, 0, "x"}}, true}}};
  book->names.push_back({"_FilterDatabase", 0, "S!$A$10:$C$20", true, true});
  return book;
}

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(XlsxFeatures, ReadBackTheSame) {
  auto book = FeatureBook();
  auto back = ReadWorkbook(Bytes(WriteWorkbook(*book)));
  xls::testing::ExpectSameWorkbook(*book, *back, FormulaResult());
  EXPECT_TRUE(back->droppedOnOpen.empty()) << back->droppedOnOpen.front();
}

TEST(XlsxFeatures, OpenpyxlFindsThem) {
  if (xls::testing::RunCommand(std::string(xls::testing::kPython) + " -c 'import openpyxl'").status != 0)
    GTEST_SKIP() << "python3-openpyxl is not installed";
  auto dir = xls::testing::TempFolder("xlsx_features");
  const std::string path = (dir / "features.xlsx").string();
  SaveWorkbook(*FeatureBook(), path);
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
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kq::xlsx

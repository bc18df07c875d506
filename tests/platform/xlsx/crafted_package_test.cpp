// Hand-made packages: the variants other writers produce read as they mean, and damaged or
// hostile ones are refused with a reason, within small time and memory.
#include <gtest/gtest.h>

#include <chrono>
#include <span>

#include "platform/xlsx/format_error.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/workbook_reader.h"
#include "tests/platform/xls/bounded_run.h"
#include "tests/platform/xlsx/package_builder.h"

namespace kq::xlsx {
namespace {

using testing::BuildPackage;
using testing::MinimalParts;
using testing::PackagePart;
using testing::SheetXml;
using workbook::CellValue;

// Builds small packages in memory, hands them to the reader and checks either the cells that come
// out or the words of the refusal. A case starts from the minimal set of parts, swaps in a
// worksheet or spoils one part, and is turned into package bytes before reading. Accepted packages
// are looked at through single cell values of the first sheet, refused ones through a fragment of
// the error text. The costly packages go through a bounded run, which also reports the peak
// memory. Path resolution inside a package is tested directly, without building one.
std::unique_ptr<workbook::Workbook> Read(const std::string& package) {
  return ReadWorkbook({reinterpret_cast<const uint8_t*>(package.data()), package.size()});
}

// Catches only FormatError, so an exception of another type escapes and fails the test. A package
// that is read after all gives a sentence that holds none of the expected reasons, and it then
// shows up in the failure message.
std::string RefusalOf(const std::string& package) {
  try {
    Read(package);
  } catch (const FormatError& e) {
    return e.what();
  }
  return "read without complaint";
}

// A cell that is absent gives the empty value, so a misplaced cell fails the comparison instead of
// dereferencing null. Rows and columns count from 1.
CellValue ValueAt(const workbook::Workbook& book, int row, int column) {
  const workbook::Cell* cell = book.Sheet(0).FindCell(row, column);
  return cell ? cell->value : CellValue{};
}

TEST(XlsxVariants, CellsReadAsTheirWritersMeanThem) {
  struct Case {
    const char* what;
    std::string sheetData;
    int row, column;
    CellValue expected;
  };
  // In the first case the cells land in A2, D2 and E2: an unnamed cell follows the last position,
  // not the number of cells so far, so the 7 is in column 5. In the escape case _x000D_ becomes a
  // carriage return and _x005F_ an underscore; the x0041_ after it stays as text because the
  // result is not decoded again. The date is day 45351 plus half a day for noon. The shared
  // formula is defined at C1 and used at C3, so A1 moves down two rows to A3 while $B$1 stays.
  const Case cases[] = {
      {"a cell without r takes the next column", R"(<row r="2"><c><v>5</v></c><c r="D2"><v>6</v></c><c><v>7</v></c></row>)", 2, 5, 7.0},
      {"a row without r takes the next number", R"(<row><c><v>1</v></c></row><row><c><v>2</v></c></row>)", 2, 1, 2.0},
      {"exponent", R"(<row r="1"><c r="A1"><v>1E3</v></c></row>)", 1, 1, 1000.0},
      {"inline string", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>hi</t></is></c></row>)", 1, 1, std::string("hi")},
      {"inline runs", R"(<row r="1"><c r="A1" t="inlineStr"><is><r><t>a</t></r><r><t xml:space="preserve"> b</t></r></is></c></row>)", 1, 1, std::string("a b")},
      {"escaped character", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>x_x000D_y_x005F_x0041_</t></is></c></row>)", 1, 1, std::string("x\ry_x0041_")},
      {"boolean true", R"(<row r="1"><c r="A1" t="b"><v>true</v></c></row>)", 1, 1, true},
      {"error", R"(<row r="1"><c r="A1" t="e"><v>#N/A</v></c></row>)", 1, 1, workbook::CellError::NA},
      {"ISO date", R"(<row r="1"><c r="A1" t="d"><v>2024-02-29T12:00:00</v></c></row>)", 1, 1, 45351.5},
      {"formula string result", R"(<row r="1"><c r="A1" t="str"><f>"a"&amp;"b"</f><v>ab</v></c></row>)", 1, 1,
       workbook::Formula{"=\"a\"&\"b\"", std::string("ab")}},
      {"formula without result", R"(<row r="1"><c r="A1"><f>1+1</f><v/></c></row>)", 1, 1, workbook::Formula{"=1+1", {}}},
      {"shared formula member", R"(<row r="1"><c r="C1"><f t="shared" ref="C1:C3" si="0">A1*2+$B$1</f><v>2</v></c></row>)"
                                R"(<row r="3"><c r="C3"><f t="shared" si="0"/><v>6</v></c></row>)", 3, 3,
       workbook::Formula{"=A3*2+$B$1", 6.0}},
      {"array formula kept as its value", R"(<row r="1"><c r="A1"><f t="array" ref="A1">SUM(B1:B2*2)</f><v>4</v></c></row>)", 1, 1, 4.0},
  };
  for (const Case& c : cases) {
    auto book = Read(BuildPackage(MinimalParts(SheetXml(c.sheetData))));
    EXPECT_EQ(ValueAt(*book, c.row, c.column), c.expected) << c.what;
  }
}

TEST(XlsxVariants, OtherPrefixesAndStrictNamespacesRead) {
  // Elements must be recognised by namespace and local name: here each carries the prefix x, and
  // the namespace is the strict one, not the transitional one the other sheets use.
  const std::string strict =
      R"(<?xml version="1.0"?><x:worksheet xmlns:x="http://purl.oclc.org/ooxml/spreadsheetml/main"><x:sheetData>)"
      R"(<x:row r="1"><x:c r="B1"><x:v>3</x:v></x:c></x:row></x:sheetData></x:worksheet>)";
  auto book = Read(BuildPackage(MinimalParts(strict)));
  EXPECT_EQ(ValueAt(*book, 1, 2), CellValue(3.0));
  // Alternative content: the fallback is read, the choice is not.
  const std::string alternative = SheetXml(
      R"(<row r="1"><mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">)"
      R"(<mc:Choice Requires="x14"><c r="A1"><v>1</v></c></mc:Choice><mc:Fallback><c r="A1"><v>2</v></c></mc:Fallback>)"
      R"(</mc:AlternateContent></row>)");
  EXPECT_EQ(ValueAt(*Read(BuildPackage(MinimalParts(alternative))), 1, 1), CellValue(2.0));
}

TEST(XlsxVariants, UnkeptFeaturesAreListed) {
  // The sheet mixes one rule that is kept, one that is not, and a table. Row 70000 lies past the
  // 65536 rows of .xls and must still be kept.
  const std::string sheet =
      R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
      R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="70000"><c r="A70000"><v>2</v></c></row></sheetData>)"
      R"(<conditionalFormatting sqref="A1"><cfRule type="expression" priority="1"><formula>A1&gt;0</formula></cfRule>)"
      R"(<cfRule type="colorScale" priority="2"><colorScale/></cfRule></conditionalFormatting>)"
      R"(<tableParts count="1"><tablePart r:id="rId9" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"/>)"
      R"(</tableParts></worksheet>)";
  auto book = Read(BuildPackage(MinimalParts(sheet)));
  const auto& dropped = book->droppedOnOpen;
  // Matches a part of an entry, so the wording around the feature's name is free to change.
  auto listed = [&](const std::string& what) {
    for (const std::string& d : dropped)
      if (d.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(listed("conditional formats other than value comparisons and formulas"));
  EXPECT_TRUE(listed("tables"));
  ASSERT_EQ(book->Sheet(0).conditionalFormats.size(), 1u);
  // Only the unsupported colour scale goes; the expression rule in the same block survives.
  EXPECT_EQ(book->Sheet(0).conditionalFormats[0].rules.size(), 1u);
  // The entity &gt; arrives decoded, and a rule's formula has no leading equals sign, unlike the
  // text of a cell formula.
  EXPECT_EQ(book->Sheet(0).conditionalFormats[0].rules[0].formula1, "A1>0");
  // A cell past the .xls grid is the package's own to keep.
  EXPECT_FALSE(listed("beyond row"));
  EXPECT_EQ(ValueAt(*book, 70000, 1), CellValue(2.0));
}

TEST(XlsxRefusals, DamagedOrHostilePackagesNameTheirFault) {
  auto withSheet = [](const std::string& sheet) { return MinimalParts(sheet); };
  struct Case {
    const char* what;
    std::string package;
    const char* reason;
  };
  std::vector<PackagePart> cutCrc = withSheet(SheetXml(""));
  // Index 4 is the worksheet in the list MinimalParts returns; this test and the zip bomb test
  // rely on that order.
  cutCrc[4].declaredCrc = 12345;
  std::vector<PackagePart> longer = withSheet(SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
  longer[4].declaredSize = 20;  // it inflates to more than it declares
  std::vector<PackagePart> twins = withSheet(SheetXml(""));
  // Part names are compared without regard to case, so this one collides with the workbook part
  // already in the list.
  twins.push_back({"XL/Workbook.xml", "<x/>"});
  std::vector<PackagePart> noWorkbook = {{"[Content_Types].xml", testing::kContentTypes}};
  const std::string good = BuildPackage(withSheet(SheetXml("")));
  // Cutting the good package in half loses the zip's central directory, which sits at the end of
  // an archive. XFE is column 16385, one past the last column XFD. The DTD case declares no
  // entities at all: the declaration itself is enough for refusal.
  const Case cases[] = {
      {"not a zip", "just some text, not a package", "not a readable zip archive"},
      {"empty file", "", "the file is empty"},
      {"cut short", good.substr(0, good.size() / 2), "not a readable zip archive"},
      {"CRC mismatch", BuildPackage(cutCrc), "damaged"},
      {"inflates past its size", BuildPackage(longer), "more than its declared"},
      {"two parts one name", BuildPackage(twins), "two parts"},
      {"no workbook", BuildPackage(noWorkbook), "no workbook part"},
      {"malformed XML", BuildPackage(withSheet("<worksheet><sheetData>")), "not well-formed XML"},
      {"missing shared string", BuildPackage(withSheet(SheetXml(R"(<row r="1"><c r="A1" t="s"><v>3</v></c></row>)"))),
       "shared string 3"},
      {"cell past XFD", BuildPackage(withSheet(SheetXml(R"(<row r="1"><c r="XFE1"><v>3</v></c></row>)"))), "no cell"},
      {"DTD", BuildPackage(withSheet(R"(<?xml version="1.0"?><!DOCTYPE worksheet []><worksheet/>)")),
       "document type declaration"},
  };
  for (const Case& c : cases) {
    const std::string reason = RefusalOf(c.package);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
  }
}

TEST(XlsxRefusals, BillionLaughsIsRefusedAtOnce) {
  std::string entities = "<!DOCTYPE worksheet [<!ENTITY a0 \"lol\">";
  // Each entity holds ten references to the one before, so a9 stands for 10^9 copies of "lol",
  // about 3 GB of text from a few hundred bytes. The cell below refers to a9, so a reader that
  // expanded entities would have to produce it all.
  for (int i = 1; i < 10; ++i) {
    entities += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) entities += "&a" + std::to_string(i - 1) + ";";
    entities += "\">";
  }
  entities += "]>";
  const std::string sheet = "<?xml version=\"1.0\"?>" + entities +
                            R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                            R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&a9;</t></is></c></row></sheetData></worksheet>)";
  const std::string package = BuildPackage(MinimalParts(sheet));
  auto result = xls::testing::RunBounded([&] { return RefusalOf(package); }, 5, 64);
  ASSERT_TRUE(result.finished) << result.failure;
  EXPECT_NE(result.output.find("document type declaration"), std::string::npos) << result.output;
  // Far below the expanded size, so a pass shows that the text was refused and not unfolded first.
  EXPECT_LT(result.peakMegabytes, 32);
}

TEST(XlsxRefusals, ZipBombsAreRefusedBeforeInflating) {
  // 64 MB of one repeated run of rows deflates to about 64 kB.
  std::string rows;
  while (rows.size() < 65536) rows += R"(<row><c><v>0</v></c></row>)";
  std::vector<PackagePart> parts = MinimalParts("");
  parts[4].content = rows;
  parts[4].repeat = 1024;
  const std::string bomb = BuildPackage(parts);
  // The package itself must stay under 2 MB; otherwise holding its bytes would hide whether the
  // reader had inflated the content.
  ASSERT_LT(bomb.size(), size_t(2) << 20);
  // A part declaring a small size, so the ratio test does not see it coming.
  std::vector<PackagePart> liar = MinimalParts(std::string(65536, ' '));
  liar[4].repeat = 256;
  liar[4].declaredSize = 1000;
  const std::string lying = BuildPackage(liar);
  // Both run under the same limits but may stop for different reasons: an honest size is caught by
  // its ratio, a false one when the data runs past the 1000 bytes declared. Either text counts as
  // a refusal.
  for (const std::string* package : {&bomb, &lying}) {
    auto result = xls::testing::RunBounded([&] { return RefusalOf(*package); }, 10, 256);
    ASSERT_TRUE(result.finished) << result.failure;
    EXPECT_TRUE(result.output.find("zip bomb") != std::string::npos ||
                result.output.find("more than its declared") != std::string::npos)
        << result.output;
    // The first package would need slightly more than 64 MB if its sheet were inflated whole.
    EXPECT_LT(result.peakMegabytes, 64);
  }
}

// A target is taken relative to the folder of the part that refers to it, or to the root when it
// starts with a slash. Results have no leading slash and are in lower case, so Styles.xml is found
// as styles.xml.
TEST(XlsxPackage, TargetsResolveInsideThePackage) {
  EXPECT_EQ(ResolveTarget("xl/workbook.xml", "worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(ResolveTarget("xl/worksheets/sheet1.xml", "../drawings/drawing1.xml"), "xl/drawings/drawing1.xml");
  EXPECT_EQ(ResolveTarget("xl/workbook.xml", "/xl/Styles.xml"), "xl/styles.xml");
  // ".." past the root stays at the root: a name from the archive never leaves the package.
  EXPECT_EQ(ResolveTarget("xl/workbook.xml", "../../../etc/passwd"), "etc/passwd");
  EXPECT_EQ(RelationshipsPartOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
  EXPECT_EQ(RelationshipsPartOf(""), "_rels/.rels");
}

}  // namespace
}  // namespace kq::xlsx

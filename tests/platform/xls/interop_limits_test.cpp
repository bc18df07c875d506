// Files at the format's limits and the functions reports use most, read back by LibreOffice
// (which recalculates every formula) and by xlrd.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/workbook/workbook.h"
#include "platform/xls/codec.h"
#include "platform/xls/formula_encoder.h"
#include "platform/xls/function_table.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/platform/xls/workbook_compare.h"

namespace kq::xls {
namespace {

using namespace testing;
using workbook::Formula;

// 44 and 34 are the character codes of the comma and the double quote, which the function test
// relies on when it cuts column B out of a line.
const char* kCsvFilter = "csv:Text - txt - csv (StarCalc):44,34,76";

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Texts whose UTF-16 form is rebuilt the same way by the Python checks below.
const std::string kCjkSheet = Repeat("\xE6\x9C\x88", 30) + "\xE8\xA1\xA8";  // 31 characters
// 10,922 pieces of 3 characters make 32,766, and the last letter brings the text to 32,767, the
// most an Excel cell holds. The limit counts characters, not the 5 UTF-8 bytes of each piece.
std::string LongestCell() {                                                // 32,767 characters
  std::string s = Repeat("ab\xE4\xB8\xAD", 10922);                         // "ab中" * 10922
  return s + "a";
}
const std::string kCjkText = Repeat("\xE6\x96\x87", 5000);  // 10,000 bytes in UTF-16
// The wide characters come only after 9,000 Latin letters, so the start of the text does not show
// that it needs two-byte characters.
const std::string kWideTail = std::string(9000, 'x') + Repeat("\xE5\xAD\x97", 10);

// The position in kFunctions decides the place in the sheet: entry i goes to column B of row i + 1
// and is compared with line i of the CSV. The result must contain no comma, because the line is
// split at commas.
struct FunctionCase {
  const char* formula;
  const char* shown;  // as LibreOffice shows the recalculated result (truth values as 1 and 0)
};

// Column A holds 10, 20, "x", blank, 30; D1:E3 a lookup table.
const FunctionCase kFunctions[] = {
    {"=COUNT(A1:A5)", "3"},
    {"=COUNTA(A1:A5)", "4"},
    {"=MIN(A1:A5)", "10"},
    {"=MAX(A1:A5)-AVERAGE(A1,A2,A5)", "10"},
    {"=SUM(A1,,A2)", "30"},  // a missing argument
    {"=SUMIF(A1:A5,\">15\")", "50"},
    {"=SUMIF(D1:D3,\">1\",E4:E6)", "9"},
    {"=COUNTIF(A1:A5,\">15\")", "2"},
    {"=VLOOKUP(2,D1:E3,2,FALSE)", "two"},
    {"=VLOOKUP(2.5,D1:E3,2)", "two"},
    {"=TEXT(A1,\"0.00\")", "10.00"},
    {"=LEN(\"abcdef\")", "6"},
    {"=LEN(\"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\")", "3"},
    {"=MID(\"abcdef\",2,3)", "bcd"},
    {"=LEFT(\"abc\")&RIGHT(\"abcdef\",2)", "aef"},
    {"=ROUND(1234.5678,-2)", "1200"},
    {"=YEAR(DATE(2024,2,29))*10000+MONTH(DATE(2024,2,29))*100+DAY(DATE(2024,2,29))", "20240229"},
    {"=WEEKDAY(DATE(2024,1,1))", "2"},
    {"=WEEKDAY(DATE(2024,1,1),2)", "1"},
    {"=AND(A1>5,A2>5)", "1"},
    {"=OR(A1>50,A2>50)", "0"},
    {"=NOT(A1>5)", "0"},
    {"=ISBLANK(A4)", "1"},
    {"=AND(TODAY()>45000,NOW()>=TODAY())", "1"},
    {"=IF(A1>50,1)", "0"},
    {"=IF(A1>5,\"yes\",\"no\")", "yes"},
    {"=AND(1<>2,2>=2,1<=2,3>2,1<2,\"a\"&\"b\"=\"ab\")", "1"},
    {"=SUM(" "\xE6\x9C\x88\xE6\x9C\x88" "PLACEHOLDER!B1:B2)", "12"},  // letters need no quotes
    {"=-2^2+50%", "4.5"},
    {"=SUM(D:D)", "6"},                                            // a whole column
    {"=SUM(" "\xE6\x9C\x88\xE6\x9C\x88" "PLACEHOLDER!1:1)", "5"},  // a whole row of another sheet
    {"=INDEX(D1:E3,2,2)&CHOOSE(2,\"a\",\"b\")", "twob"},
    {"=SUM(IF(A1>5,D1:D3,E4:E6))", "6"},  // IF and CHOOSE hand on a reference
    {"=SUM(CHOOSE(2,D1:D3,E4:E6))", "12"},
    {"=SUM(A1:A2 A2:A5)", "20"},  // the intersection of two areas: A2
    {"=SUM((A1,A5))", "40"},      // a union in brackets
    {"=SUM({1,2;3,4})+SUMPRODUCT({1,2},{3,-4})", "5"},
    {"=INDEX({\"a\",\"b\";\"c\",\"d\"},2,1)", "c"},
};

// The costly work, building the workbooks and converting them with LibreOffice, happens once for
// the suite, and the tests then only read the results. They share the folder, the tool check, the
// conversion log and the original workbook through static members, so a test must not change
// limits.xls or book_, or the others would judge something else.
class InteropLimits : public ::testing::Test {
 protected:
  // Replaces the first mark only, so a formula can name the sheet once; a formula without the mark
  // comes back unchanged.
  static std::string ThreeD(const char* formula) {
    // The CJK sheet's name is long; the table spells it as a placeholder.
    std::string f = formula;
    std::string mark = "\xE6\x9C\x88\xE6\x9C\x88PLACEHOLDER";
    if (auto at = f.find(mark); at != std::string::npos) f.replace(at, mark.size(), kCjkSheet);
    return f;
  }

  // The cell values here and the results in kFunctions depend on each other. A4 stays unset so
  // that ISBLANK is true and COUNTA finds 4 of 5 cells. Columns A, D and E feed the formulas, so a
  // new value there can alter sums over whole columns such as D:D.
  static std::unique_ptr<workbook::Workbook> BuildLimitsWorkbook() {
    auto book = std::make_unique<workbook::Workbook>();
    workbook::Worksheet& f = book->AddSheet("F");
    workbook::Worksheet& cjk = book->AddSheet(kCjkSheet);
    f.SetValue(1, 1, 10.0);
    f.SetValue(2, 1, 20.0);
    f.SetValue(3, 1, std::string("x"));
    f.SetValue(5, 1, 30.0);
    const char* words[] = {"one", "two", "three"};
    // D1:D3 hold 1, 2, 3 beside their words, and E4:E6 lie below the lookup table. SUMIF over
    // D1:D3 with ">1" therefore picks the second and third of E4:E6 and gives 4 + 5 = 9.
    for (int i = 0; i < 3; ++i) {
      f.SetValue(i + 1, 4, double(i + 1));
      f.SetValue(i + 1, 5, std::string(words[i]));
      f.SetValue(i + 4, 5, double(i + 3));  // E4:E6 3, 4, 5
    }
    // The stored result is left empty, so a correct value in the CSV can only come from
    // LibreOffice calculating the formula.
    for (size_t i = 0; i < std::size(kFunctions); ++i)
      f.SetValue(int(i) + 1, 2, Formula{ThreeD(kFunctions[i].formula), {}});
    // Results longer than one record: their STRING record continues.
    f.SetValue(1, 6, Formula{"=REPT(\"ab\",4500)", Repeat("ab", 4500)});
    f.SetValue(2, 6, Formula{"=REPT(\"\xE6\x96\x87\",5000)", kCjkText});

    cjk.SetValue(1, 1, LongestCell());
    cjk.SetValue(2, 1, kCjkText);
    cjk.SetValue(3, 1, kWideTail);
    // B1:B2 add up to the 12 that kFunctions expects. Row 1 as a whole gives 5, because SUM passes
    // over the long text in A1.
    cjk.SetValue(1, 2, 5.0);
    cjk.SetValue(2, 2, 7.0);
    // More merged areas than one MERGEDCELLS record holds.
    // LibreOffice drops merged areas of empty cells far below the last used row, so each
    // area holds a value.
    for (int i = 0; i < 2100; ++i) {
      // The areas span columns C and D in rows 10 to 2109. xlrd counts from 0 and excludes the
      // end, so it reports the last one as (2108, 2109, 2, 4).
      cjk.mergedAreas.push_back({i + 10, 3, i + 10, 4});
      cjk.SetValue(i + 10, 3, double(i));
    }

    book->AddSheet("Hidden").hidden = true;
    // Sheet indexes start at 0, so this selects the CJK sheet. It differs from the default first
    // sheet, which shows that the choice was really written.
    book->activeSheet = 1;
    book->firstVisibleTab = 1;
    // The second field is the zero-based sheet a name belongs to, which lets Print_Titles exist
    // once for F and once for the CJK sheet.
    book->names.push_back({"Print_Area", 0, "F!$A$1:$E$40", false, true});
    book->names.push_back({"Print_Titles", 0, "F!$A:$B,F!$1:$3", false, true});
    book->names.push_back({"Print_Titles", 1, kCjkSheet + "!$1:$2", false, true});
    return book;
  }

  // The shell's && makes status 0 mean that both xlrd and soffice were found. Without them the
  // setup stops before book_ exists, and SetUp then fails each test with toolError_. Files must be
  // saved before SofficeConvert runs, since it works on the copies on disk.
  static void SetUpTestSuite() {
    dir_ = TempFolder("limits");
    auto tools = RunCommand(std::string(kPython) + " -c 'import xlrd' && command -v soffice");
    tools_ = tools.status == 0;
    if (!tools_) {
      toolError_ = "xlrd (/usr/bin/python3) or soffice is missing: " + tools.output;
      return;
    }
    book_ = BuildLimitsWorkbook();
    xls::SaveWorkbook(*book_, Path("limits.xls"));
    workbook::Workbook dates;
    dates.date1904 = true;
    workbook::Worksheet& d = dates.AddSheet("D");
    workbook::CellStyle iso;
    iso.numberFormat = "yyyy-mm-dd";
    // Day 0 of the 1904 system is 1904-01-01, so this cell shows whether a reader honours the date
    // flag or counts from 1900.
    d.SetCell(1, 1, {0.0, dates.styles.Intern(iso)});
    d.SetCell(1, 2, {Formula{"=DATE(1904,1,2)", {}}, 0});
    d.SetCell(1, 3, {Formula{"=YEAR(A1)", {}}, 0});
    d.SetCell(1, 4, {Formula{"=DATE(2024,3,1)", {}}, dates.styles.Intern(iso)});
    xls::SaveWorkbook(dates, Path("dates1904.xls"));
    // The output of both conversions is kept because a failed one shows up only later, as a
    // missing CSV whose message prints this log.
    setupLog_ = SofficeConvert({Path("limits.xls"), Path("dates1904.xls")}, kCsvFilter, dir_).output;
    setupLog_ += SofficeConvert({Path("limits.xls")}, "xlsx", dir_).output;
  }

  static void TearDownTestSuite() {
    book_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A fatal failure in SetUp keeps the test body from running, so no test touches an empty book_
  // or missing files. Missing tools count as a failure, not a skip.
  void SetUp() override { ASSERT_TRUE(tools_) << toolError_; }

  static std::string Path(const std::string& name) { return (dir_ / name).string(); }
  // A missing file is reported but still returns an empty list, so callers check the number of
  // lines before they index into it.
  static std::vector<std::string> CsvLines(const std::string& name) {
    std::ifstream in(dir_ / (name + ".csv"));
    EXPECT_TRUE(in.good()) << name << ".csv missing\n" << setupLog_;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Each call overwrites the same check.py. The temporary stream closes at the end of its
  // statement, so the whole script is on disk before Python starts. The output is returned even
  // after a failure, so the caller's comparison shows it too.
  static std::string Python(const std::string& script, const std::string& file) {
    std::string scriptPath = Path("check.py");
    std::ofstream(scriptPath) << script;
    auto r = RunCommand(std::string(kPython) + " " + Quote(scriptPath) + " " + Quote(Path(file)));
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }

  static inline std::filesystem::path dir_;
  static inline bool tools_ = false;
  static inline std::string toolError_, setupLog_;
  static inline std::unique_ptr<workbook::Workbook> book_;
};

TEST_F(InteropLimits, LibreOfficeComputesTheFunctionsReportsUse) {
  std::vector<std::string> rows = CsvLines("limits");
  ASSERT_GE(rows.size(), std::size(kFunctions));
  for (size_t i = 0; i < std::size(kFunctions); ++i) {
    // Column B of "a,b,c,d,e": the text between the first and second comma.
    std::string row = rows[i];
    // An empty cell in column A puts the first comma at position 0, and the search still works.
    // For "10,3,,1,one" the commas at 2 and 4 leave "3".
    size_t first = row.find(',');
    size_t second = row.find(',', first + 1);
    ASSERT_NE(first, std::string::npos) << row;
    std::string shown = row.substr(first + 1, second - first - 1);
    if (shown.size() >= 2 && shown.front() == '"') shown = shown.substr(1, shown.size() - 2);
    EXPECT_EQ(shown, kFunctions[i].shown) << kFunctions[i].formula;
  }
}

TEST_F(InteropLimits, XlrdReadsLongTextsAndTheLongestCjkSheetName) {
  const char* script = R"py(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(1)
print(s.name == '\u6708' * 30 + '\u8868', len(s.name))
longest = s.cell_value(0, 0)
print(len(longest), longest == ('ab\u4e2d' * 10922) + 'a')
print(s.cell_value(1, 0) == '\u6587' * 5000)
print(s.cell_value(2, 0) == 'x' * 9000 + '\u5b57' * 10)
print('merged', len(s.merged_cells), sorted(s.merged_cells)[-1])
print('visibility', [b.sheet_by_index(i).visibility for i in range(b.nsheets)],
      [b.sheet_by_index(i).sheet_selected for i in range(b.nsheets)])
)py";
  EXPECT_EQ(Python(script, "limits.xls"),
            "True 31\n"
            "32767 True\n"
            "True\n"
            "True\n"
            "merged 2100 (2108, 2109, 2, 4)\n"
            "visibility [0, 0, 1] [0, 1, 0]\n");
}

// (LibreOffice writes results this long as 0, so only xlrd can judge ours; our reader reads
// them back in RoundTripKeepsTheLimits.)
TEST_F(InteropLimits, LongFormulaResultsContinueAsXlrdExpects) {
  const char* script = R"py(import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(s.cell_value(0, 5) == 'ab' * 4500, s.cell_value(1, 5) == '\u6587' * 5000)
)py";
  EXPECT_EQ(Python(script, "limits.xls"), "True True\n");
}

TEST_F(InteropLimits, XlrdReadsPrintTitlesOfRowsAndOfRowsWithColumns) {
  // xlrd gives ranges from 0 with the end excluded: $1:$3 becomes rows 0:3 and columns 0:256, and
  // $A:$B becomes rows 0:65536 and columns 0:2. A title with both columns and rows must yield two
  // ranges under one name.
  const char* script = R"py(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for n in b.name_obj_list:
    refs = ['%d:%d:%d:%d:%d' % (r.shtxlo, r.rowxlo, r.rowxhi, r.colxlo, r.colxhi) for r in n.result.value]
    print(n.name, n.scope, ' '.join(refs))
)py";
  EXPECT_EQ(Python(script, "limits.xls"),
            "Print_Area 0 0:0:40:0:5\n"
            "Print_Titles 0 0:0:65536:0:2 0:0:3:0:256\n"
            "Print_Titles 1 1:0:2:0:256\n");
}

TEST_F(InteropLimits, LibreOfficeReadsLongTextsMergesAndTitles) {
  // This reads the XLSX that LibreOffice made from our file, so what it finds is what LibreOffice
  // understood. Built-in names carry the prefix _xlnm. in that format.
  const char* script = R"py(import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
wb = z.read('xl/workbook.xml').decode()
print('\u6708' * 30 + '\u8868' in wb, 'activeTab="1"' in wb,
      re.search(r'<sheet name="Hidden"[^>]*state="hidden"', wb) is not None)
for m in re.findall(r'<definedName[^>]*>[^<]*</definedName>', wb):
    print(m.split('name="')[1].split('"')[0], m.split('>')[1].split('<')[0])
ss = z.read('xl/sharedStrings.xml').decode()
# LibreOffice splits a text into runs by script: join each item's runs.
texts = [''.join(re.findall(r'<t[^>]*>([^<]*)</t>', si)) for si in re.findall(r'<si>(.*?)</si>', ss, re.S)]
print(('ab\u4e2d' * 10922) + 'a' in texts, '\u6587' * 5000 in texts, 'x' * 9000 + '\u5b57' * 10 in texts)
sheet2 = z.read('xl/worksheets/sheet2.xml').decode()
print(re.search(r'<mergeCells count="(\d+)"', sheet2).group(1), '<mergeCell ref="C2109:D2109"/>' in sheet2)
)py";
  std::string out = Python(script, "limits.xlsx");
  EXPECT_EQ(out,
            "True True True\n"
            "_xlnm.Print_Area F!$A$1:$E$40\n"
            "_xlnm.Print_Titles F!$A:$B,F!$1:$3\n"
            "_xlnm.Print_Titles " +
                kCjkSheet +
                "!$1:$2\n"
                "True True True\n"
                "2100 True\n");
}

TEST_F(InteropLimits, DatesOf1904SystemShowAsLibreOfficeCountsThem) {
  std::vector<std::string> rows = CsvLines("dates1904");
  ASSERT_FALSE(rows.empty());
  // The four fields are day 0 shown as a date, DATE(1904,1,2) as the plain number 1, the year of
  // A1, and a modern date. In the 1900 system the second would be 1463.
  EXPECT_EQ(rows[0], "1904-01-01,1,1904,2024-03-01");
  auto r = RunCommand(std::string(kPython) + " -c 'import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).datemode)' " +
                      Quote(Path("dates1904.xls")));
  EXPECT_EQ(r.output, "1\n");
}

// Function numbers and argument counts, call by call, against the table xlwt compiles with.
TEST_F(InteropLimits, FunctionCallsEncodeAsXlwtCompilesThem) {
  const char* formulas[] = {
      "SUM(A1:A3)", "SUM(A1:A3,B1,2)", "COUNT(A1:A3)", "COUNTA(A1:A3,B1)", "AVERAGE(A1,B1)",
      "MIN(A1:A3)", "MAX(A1,B1,C1)", "ROUND(A1,2)", "SUMIF(A1:A3,\"x\")",
      "SUMIF(A1:A3,\"x\",B1:B3)", "COUNTIF(A1:A3,\"x\")", "VLOOKUP(A1,B1:C3,2,FALSE)",
      "VLOOKUP(A1,B1:C3,2)", "HLOOKUP(A1,B1:C3,2)", "MATCH(A1,B1:B3,0)", "INDEX(A1:B2,1,1)",
      "TEXT(A1,\"0.00\")", "LEN(A1)", "MID(A1,1,2)", "LEFT(A1)", "LEFT(A1,2)", "RIGHT(A1)",
      "RIGHT(A1,2)", "TODAY()", "NOW()", "DATE(2024,1,2)", "YEAR(A1)", "MONTH(A1)", "DAY(A1)",
      "WEEKDAY(A1)", "WEEKDAY(A1,2)", "HOUR(A1)", "MINUTE(A1)", "TIME(1,2,3)", "AND(A1,B1)",
      "OR(A1,B1,C1)", "NOT(A1)", "ISBLANK(A1)", "ISERROR(A1)", "ISNUMBER(A1)", "ABS(A1)",
      "INT(A1)", "MOD(A1,2)", "ROUNDUP(A1,1)", "ROUNDDOWN(A1,1)", "TRUNC(A1)", "VALUE(A1)",
      "TRIM(A1)", "UPPER(A1)", "FIND(\"a\",A1)", "SUBSTITUTE(A1,\"a\",\"b\")", "REPT(A1,2)",
      "CONCATENATE(\"a\",A1)", "SUMPRODUCT(A1:A3,B1:B3)", "SUBTOTAL(9,A1:A3)",
      "DATEVALUE(\"2024-01-02\")", "COUNTBLANK(A1:A3)", "PRODUCT(A1,B1)", "ROW()", "COLUMN(A1)",
      "OFFSET(A1,1,1)", "INDIRECT(\"A1\")", "IF(A1,1,2)",  // xlwt fails on CHOOSE and IF(A1,1)
  };
  std::vector<std::string> all(std::begin(formulas), std::end(formulas));
  // And every function of the table, with its fewest and (up to five) its most arguments.
  for (uint16_t index = 0; index < 400; ++index) {
    const FunctionInfo* info = FindFunction(index);
    // xlwt parses IF, CHOOSE, TRUE() and FALSE() its own way, and wants FIXED's decimals,
    // which Excel leaves optional.
    if (!info || index == 1 || index == 100 || index == 34 || index == 35) continue;
    // FIXED starts at 2 arguments here to satisfy xlwt. A function whose fewest and most counts
    // are equal is listed twice, which does no harm because the total counts both.
    int fewest = index == 14 ? 2 : info->minArgs;
    for (int count : {fewest, std::min(int(info->maxArgs), 5)}) {
      std::string call = std::string(info->name) + "(";
      for (int i = 0; i < count; ++i) call += i ? ",1" : "1";
      all.push_back(call + ")");
    }
  }
  FormulaLinks links;
  links.sheetNames = {"S"};
  links.externSheets = {{0, 0, 0}};
  std::ofstream list(Path("calls.txt"));
  for (const std::string& formula : all) {
    // Each line holds the formula, a tab and its tokens as lowercase hex without blanks, for the
    // Python script to compare.
    list << formula << '\t';
    for (uint8_t b : EncodeFormula(formula, links)) {
      const char* digits = "0123456789abcdef";
      list << digits[b >> 4] << digits[b & 15];
    }
    list << '\n';
  }
  // Closing flushes the list; otherwise the script could read a file that lacks its last lines.
  list.close();
  auto r = RunCommand(std::string(kPython) + " " + Quote(FixturePath("xlwt_function_tokens.py")) + " " +
                      Quote(Path("calls.txt")));
  // Expecting the full count also catches a script that stops early or skips lines.
  EXPECT_EQ(r.output, "checked " + std::to_string(all.size()) + "\n");
}

// Compares the workbook as built with the file saved from it during setup, so a limit that either
// our writer or our reader cuts off shows as a difference.
TEST_F(InteropLimits, RoundTripKeepsTheLimits) {
  auto back = xls::LoadWorkbook(Path("limits.xls"));
  ExpectSameWorkbook(*book_, *back);
}

}  // namespace
}  // namespace kq::xls

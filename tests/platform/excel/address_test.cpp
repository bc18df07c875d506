/*
 * Checks how address text and row or column numbers become areas of a sheet, and how areas are
 * written back as text. An area lists first row, first column, last row and last column, within
 * 65536 rows and 256 columns. Input that leaves these bounds or is no single address raises 1004.
 */
#include "excel_fixture.h"

namespace kq::excel {
namespace {

class Addresses : public ExcelTest {};

TEST_F(Addresses, RangeTakesA1AddressesWithDollarsAnywhere) {
  struct Case {
    const char* address;
    workbook::CellRange area;
    const char* readBack;
  } cases[] = {
      {"A1", {1, 1, 1, 1}, "$A$1"},
      {"$b$7", {7, 2, 7, 2}, "$B$7"},
      {"A1:$R38", {1, 1, 38, 18}, "$A$1:$R$38"},
      {"A1:$BR12", {1, 1, 12, 70}, "$A$1:$BR$12"},
      {"C5:A1", {1, 1, 5, 3}, "$A$1:$C$5"},
      {"IV65536", {65536, 256, 65536, 256}, "$IV$65536"},
      {"A:C", {1, 1, 65536, 3}, "$A:$C"},
      {"1:200", {1, 1, 200, 256}, "$1:$200"},
      {"Sheet1!B2", {2, 2, 2, 2}, "$B$2"},
  };
  // Column letters count in base 26, so BR is 2 * 26 + 18 = 70. Corners may come in either order:
  // C5:A1 becomes {1, 1, 5, 3}. Whole rows and columns read back in their short form.
  for (const auto& c : cases) {
    Range r = sheet.Range(c.address);
    EXPECT_EQ(r.Area(), c.area) << c.address;
    EXPECT_EQ(r.Address(), c.readBack) << c.address;
  }
}

TEST_F(Addresses, OutOfBoundsAndNonAddressesRaise1004) {
  // IW is column 9 * 26 + 23 = 257, one past the last column, IV.
  for (const char* bad : {"IW1", "A65537", "A0", "", "Total", "A1,B2", "Sheet2!A1", "#REF!",
                          "A1:", "=A1"}) {
    try {
      sheet.Range(bad);
      ADD_FAILURE() << bad;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004) << bad;
      EXPECT_NE(e.description().find("Range"), std::string::npos) << e.description();
    }
  }
  struct Cell { int row, column; } cells[] = {{0, 1}, {1, 0}, {65537, 1}, {1, 257}, {-1, -1}};
  for (auto c : cells) EXPECT_EQ(ErrorOf([&] { sheet.Cells(c.row, c.column); }), 1004);
  EXPECT_EQ(sheet.Cells(65536, 256).Address(), "$IV$65536");
}

TEST_F(Addresses, RowsAndColumnsByNumberAndText) {
  EXPECT_EQ(sheet.Rows(5).Area(), (workbook::CellRange{5, 1, 5, 256}));
  EXPECT_EQ(sheet.Rows("5").Area(), sheet.Rows(5).Area());
  EXPECT_EQ(sheet.Rows("5:5").Area(), sheet.Rows(5).Area());
  EXPECT_EQ(sheet.Rows("1:200").Area(), (workbook::CellRange{1, 1, 200, 256}));
  EXPECT_EQ(sheet.Rows("$2:$4").Area(), (workbook::CellRange{2, 1, 4, 256}));
  EXPECT_EQ(sheet.Columns(3).Area(), (workbook::CellRange{1, 3, 65536, 3}));
  EXPECT_EQ(sheet.Columns("B").Area(), (workbook::CellRange{1, 2, 65536, 2}));
  EXPECT_EQ(sheet.Columns("A:C").Area(), (workbook::CellRange{1, 1, 65536, 3}));
  EXPECT_TRUE(sheet.Rows(5).IsEntireRows());
  EXPECT_FALSE(sheet.Range("A5:B5").IsEntireRows());
  for (const char* bad : {"0", "65537", "1:65537", "x", ""})
    EXPECT_EQ(ErrorOf([&] { sheet.Rows(bad); }), 1004) << bad;
  EXPECT_EQ(ErrorOf([&] { sheet.Rows(0); }), 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Columns(257); }), 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Columns("IW"); }), 1004);
}

TEST_F(Addresses, RangeOfTwoCellsAndCellsWithinARange) {
  Range r = sheet.Range(sheet.Cells(5, 4), sheet.Cells(2, 2));
  EXPECT_EQ(r.Address(), "$B$2:$D$5");
  // Positions count from the range's top left cell B2: row 2 + 2 - 1 = 3 and column 2 + 3 - 1 = 4,
  // which is D3.
  EXPECT_EQ(r.Cells(2, 3).Address(), "$D$3");
  EXPECT_EQ(r.EntireRow().Address(), "$2:$5");
  EXPECT_EQ(r.EntireColumn().Address(), "$B:$D");
  // Row 65536 + 2 - 1 = 65537 lies below the sheet, although both arguments are small.
  EXPECT_EQ(ErrorOf([&] { sheet.Rows(65536).Cells(2, 1); }), 1004);
}

}  // namespace
}  // namespace kq::excel

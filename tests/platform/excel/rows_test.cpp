/*
 * Exercises inserting, deleting, copying and sizing whole rows, and sizing columns, on a small
 * report template built anew for each test. Edits go through the sheet's Rows and Columns objects,
 * and results are mostly read from the model, where heights are kept in twentieths of a point and
 * widths in 1/256 of a character. The size tests run both ways, writing a measure and reading it
 * back, because a size that is read from one row or column and given to another must arrive
 * unchanged. Hidden rows and columns take part in this, with 0 as their measure.
 */
#include "excel_fixture.h"

#include "platform/excel/constants.h"

namespace kq::excel {
namespace {

// Gives a formula's text, or a marker that tells a missing cell, "(empty)", from one holding
// something else, "(value)". A cell that has a style but no value counts as "(value)".
std::string FormulaAt(workbook::Worksheet& s, int r, int c) {
  const workbook::Cell* cell = s.FindCell(r, c);
  if (!cell) return "(empty)";
  if (auto* f = std::get_if<workbook::Formula>(&cell->value)) return f->text;
  return "(value)";
}

// A summary template: title row, heading, model row 3 with a style and a height of its
// own, totals in row 5 summing the model row.
class RowEdits : public ExcelTest {
 protected:
  // The base set-up runs first, since the lines after it already write to its model.
  void SetUp() override {
    ExcelTest::SetUp();
    framed.borders.bottom.line = workbook::BorderLine::Thin;
    model().SetValue(1, 1, std::string("Title"));
    model().SetCell(3, 1, workbook::Cell{std::string("[No]"), Style(framed)});
    // E3 has a frame but no value, so the copies can be checked for a style that no text brings
    // along.
    model().SetCell(3, 5, workbook::Cell{{}, Style(framed)});
    model().SetValue(3, 6, workbook::Formula{"=E3*2", {}});
    // 400 twips are 20 points; the two flags after it are customHeight, set, and hidden, not set.
    model().MutableRow(3) = workbook::RowInfo{400, true, false, std::nullopt};
    // The area is one row high on purpose: it moves with row 3 as a whole, and turns into #REF!
    // when that row is deleted.
    model().SetValue(5, 5, workbook::Formula{"=SUM(E3:E3)", {}});
    // A merged area is first row, first column, last row, last column, so this is B3:D3.
    model().mergedAreas.push_back({3, 2, 3, 4});
  }
  workbook::CellStyle framed;
};

TEST_F(RowEdits, CopiedRowInsertedAtTheModelRowPushesItDown) {
  for (int k = 0; k < 3; ++k) {
    int out = 3 + k;
    // By now the model row has been pushed down to this row. With k = 0 the copy lands in row 3
    // and the model row moves to 4; with k = 1 it is copied from 4 and moves to 5, and so on until
    // it rests in row 6.
    sheet.Rows(std::to_string(out) + ":" + std::to_string(out)).Copy();
    sheet.Rows(std::to_string(out) + ":" + std::to_string(out)).Insert(Variant(xlShiftDown));
    // Written after the insert, so the number goes into the new copy and "[No]" stays in the model
    // row below it.
    sheet.Cells(out, 1).SetValue(Variant(int32_t{k + 1}));
  }
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(model().FindCell(r, 1)->value, workbook::CellValue(static_cast<double>(r - 2)));
    EXPECT_EQ(StyleAt(r, 5), framed) << r;
    EXPECT_EQ(model().FindRow(r)->heightTwips, 400) << r;
    EXPECT_EQ(FormulaAt(model(), r, 6), "=E" + std::to_string(r) + "*2") << r;
  }
  EXPECT_EQ(model().FindCell(6, 1)->value, workbook::CellValue(std::string("[No]")))
      << "the model row itself is now row 6";
  EXPECT_EQ(FormulaAt(model(), 8, 5), "=SUM(E6:E6)") << "the totals follow the model row";
  // The order matters to this comparison: the template's own area keeps its place in the list and
  // moves to row 6, and the areas of the copies are appended as they are made.
  EXPECT_EQ(model().mergedAreas, (std::vector<workbook::CellRange>{
                                     {6, 2, 6, 4}, {3, 2, 3, 4}, {4, 2, 4, 4}, {5, 2, 5, 4}}));
  sheet.Rows(6).Delete(Variant(xlShiftUp));
  EXPECT_EQ(FormulaAt(model(), 7, 5), "=SUM(#REF!)")
      << "the sum pointed at the deleted model row only";
}

TEST_F(RowEdits, InsertingInsideASumMakesItGrow) {
  // Replaces the template's total with a sum that starts above row 3 and ends below it. The new
  // row falls inside, so the end moves from E4 to E5 while the start stays, and the total itself
  // goes from row 5 to 6.
  model().SetValue(5, 5, workbook::Formula{"=SUM(E2:E4)", {}});
  sheet.Rows(3).Copy();
  sheet.Rows(3).Insert();
  EXPECT_EQ(FormulaAt(model(), 6, 5), "=SUM(E2:E5)");
}

TEST_F(RowEdits, BlankRowsInsertedWithoutAClipboardTakeTheFormatsAbove) {
  // Nothing has been copied, so the new rows are blank and take style and height from row 3. The
  // sum over E3:E3 does not grow, because the rows come in after its last row.
  sheet.Rows("4:5").Insert(Variant(xlShiftDown));
  EXPECT_EQ(model().FindCell(4, 1)->value, workbook::CellValue{}) << "no values";
  EXPECT_EQ(StyleAt(4, 1), framed);
  EXPECT_EQ(StyleAt(5, 5), framed);
  EXPECT_EQ(model().FindRow(5)->heightTwips, 400);
  EXPECT_EQ(FormulaAt(model(), 7, 5), "=SUM(E3:E3)");
  // F3 has a formula but no style, so there is nothing to hand down and no cell is created at F4.
  EXPECT_EQ(FormulaAt(model(), 4, 6), "(empty)") << "formulas are not formats";
}

TEST_F(RowEdits, DeletingTheFirst200RowsEmptiesTheSheet) {
  sheet.Rows("1:200").Delete(Variant(xlShiftUp));
  EXPECT_EQ(model().CellCount(), 0u);
  EXPECT_TRUE(model().mergedAreas.empty());
}

TEST_F(RowEdits, OnlyWholeRowsShiftAndOnlyTheirWay) {
  EXPECT_EQ(ErrorOf([&] { sheet.Range("A3:B3").Insert(Variant(xlShiftDown)); }), 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Range("A3:B3").Delete(Variant(xlShiftUp)); }), 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Rows(3).Insert(Variant(xlShiftToRight)); }), 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Rows(3).Delete(Variant(xlShiftToLeft)); }), 1004);
  // With cells on the clipboard, the insert below would have to paste them; without that copy the
  // same call would simply add a blank row.
  sheet.Range("A1:B2").Copy();
  EXPECT_EQ(ErrorOf([&] { sheet.Rows(3).Insert(); }), 1004) << "copied cells are not rows";
  EXPECT_EQ(FormulaAt(model(), 5, 5), "=SUM(E3:E3)") << "nothing moved";
}

TEST_F(RowEdits, RowsPushedOffTheSheetAreRefused) {
  // Row 65536 is the last of the sheet, so even one row inserted above would push this value off.
  // The insert is refused as a whole and the totals stay in row 5.
  model().SetValue(65536, 1, 1.0);
  EXPECT_EQ(ErrorOf([&] { sheet.Rows(3).Insert(); }), 1004);
  EXPECT_EQ(FormulaAt(model(), 5, 5), "=SUM(E3:E3)");
}

TEST_F(RowEdits, RowHeightInPoints) {
  EXPECT_EQ(sheet.Rows(3).RowHeight().ToDouble(), 20.0);
  EXPECT_EQ(sheet.Rows(2).RowHeight().ToDouble(), 12.75) << "the sheet's default";
  // Null stands for "no single answer": row 2 has the default 12.75 and row 3 has 20.
  EXPECT_TRUE(sheet.Rows("2:3").RowHeight().IsNull()) << "rows of different heights";
  sheet.Rows("7:8").SetRowHeight(14.25);
  // 14.25 points times 20 is 285 twips.
  EXPECT_EQ(model().FindRow(8)->heightTwips, 285);
  EXPECT_TRUE(model().FindRow(8)->customHeight);
  EXPECT_EQ(sheet.Rows("7:8").RowHeight().ToDouble(), 14.25);
  EXPECT_EQ(sheet.Cells(7, 3).RowHeight().ToDouble(), 14.25);
  sheet.Rows(9).SetRowHeight(409);
  EXPECT_EQ(sheet.Rows(9).RowHeight().ToDouble(), 409.0);
  // The accepted range ends at 409 points, so 409.5 is already too much.
  for (double bad : {-1.0, 409.5, 1000.0})
    EXPECT_EQ(ErrorOf([&] { sheet.Rows(9).SetRowHeight(bad); }), 1004) << bad;
}

TEST_F(RowEdits, ColumnWidthInCharactersOfTheStandardFont) {
  EXPECT_DOUBLE_EQ(sheet.Columns(1).ColumnWidth().ToDouble(), 8.43);
  // The stored width includes a padding of 5/7 of a character. For 10 that is (10 + 5/7) * 256 =
  // 2742.86, kept as 2742, which still has to read as 10 and not as 9.997.
  struct Case { double set; uint16_t stored; double readBack; } cases[] = {
      {8.43, 2340, 8.43}, {10, 2742, 10}, {20.71, 5484, 20.71}, {255, 65462, 255},
  };
  for (const auto& c : cases) {
    sheet.Columns(2).SetColumnWidth(c.set);
    EXPECT_EQ(model().FindColumn(2)->width256, c.stored) << c.set;
    EXPECT_DOUBLE_EQ(sheet.Columns(2).ColumnWidth().ToDouble(), c.readBack) << c.set;
  }
  // The reports read widths rounded to whole characters and write them back: those
  // survive the trip exactly.
  for (int w = 1; w <= 255; ++w) {
    sheet.Columns(5).SetColumnWidth(w);
    ASSERT_DOUBLE_EQ(sheet.Columns(5).ColumnWidth().ToDouble(), w);
  }
  sheet.Columns("C:D").SetColumnWidth(12);
  EXPECT_DOUBLE_EQ(sheet.Columns("C:D").ColumnWidth().ToDouble(), 12);
  // Column B still has the 255 of the last case above and C now has 12, so the two have no common
  // width.
  EXPECT_TRUE(sheet.Columns("B:C").ColumnWidth().IsNull());
  EXPECT_EQ(ErrorOf([&] { sheet.Columns(2).SetColumnWidth(255.5); }), 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Columns(2).SetColumnWidth(-1); }), 1004);
}

// Widths as files keep them, between pixels (LibreOffice) or on them (Excel), read and written
// back come out as they were: a report's columns are its template's.
TEST_F(RowEdits, AWidthReadAndWrittenBackIsTheSameWidth) {
  struct Case {
    // The width as the model keeps it, padding included: 2048 / 256 is 8, less 5/7 gives about
    // 7.286 characters.
    uint16_t stored;
    double read;
  } cases[] = {
      {2048, 2048 / 256.0 - 5.0 / 7}, {1543, 1543 / 256.0 - 5.0 / 7},
      {1829, 1829 / 256.0 - 5.0 / 7},      {2340, 8.43},
      {2742, 10},
  };
  for (const auto& c : cases) {
    model().MutableColumn(2).width256 = c.stored;
    const double read = sheet.Columns(2).ColumnWidth().ToDouble();
    EXPECT_NEAR(read, c.read, 1e-9) << c.stored;
    // Goes to another column, so that the result has to come from the number read and not from a
    // width already in place.
    sheet.Columns(3).SetColumnWidth(read);
    EXPECT_EQ(model().FindColumn(3)->width256, c.stored) << c.stored;
  }
  // Widths narrower than the padding read 0, as in Excel (writing 0 hides the column);
  // those past 255 characters read 255.
  for (int w = 1; w <= 65535; ++w) {
    model().MutableColumn(2).width256 = static_cast<uint16_t>(w);
    const double read = sheet.Columns(2).ColumnWidth().ToDouble();
    // Many stored widths share these two readings, so neither can lead back to a particular one;
    // 100 / 256, for instance, is less than the padding and reads 0.
    if (read == 0 || read == 255) continue;
    sheet.Columns(3).SetColumnWidth(read);
    ASSERT_EQ(model().FindColumn(3)->width256, w);
  }
}

TEST_F(RowEdits, AHeightReadAndWrittenBackIsTheSameHeight) {
  // Covers every height from one twip, 0.05 points, up to the limit of 409 points, which is 8180
  // twips.
  for (int twips = 1; twips <= 409 * 20; ++twips) {
    model().MutableRow(6).heightTwips = static_cast<uint16_t>(twips);
    sheet.Rows(7).SetRowHeight(sheet.Rows(6).RowHeight().ToDouble());
    ASSERT_EQ(model().FindRow(7)->heightTwips, twips);
  }
}

// A fitted row's height goes to other rows fitted; a height of its own stays its own.
TEST_F(RowEdits, StoredHeightsKeepRowsFittedOrFixed) {
  model().MutableRow(12).heightTwips = 405;  // fitted to 16-point text, as LibreOffice stores it
  model().MutableRow(14).hidden = true;
  struct Case {
    const char* what;
    int from;
    // Points, and whether the height is a fitted one; the flag is the opposite of customHeight in
    // the row record.
    StoredRowHeight read;
    workbook::RowInfo written;
  } cases[] = {
      {"fitted", 12, {20.25, true}, {405, false, false, std::nullopt}},
      {"set by hand", 3, {20, false}, {400, true, false, std::nullopt}},
      {"no row record", 20, {12.75, true}, {255, false, false, std::nullopt}},
      {"hidden", 14, {0, true}, {255, false, true, std::nullopt}},
  };
  for (const auto& c : cases) {
    const StoredRowHeight read = sheet.Rows(c.from).StoredHeight();
    EXPECT_EQ(read, c.read) << c.what;
    // The cases share rows 30 and 31. The hidden case therefore finds 255 twips left by the case
    // before it, and its height of 0 sets the hidden flag without touching them.
    sheet.Rows("30:31").SetStoredHeight(read);
    for (int r : {30, 31}) {
      ASSERT_NE(model().FindRow(r), nullptr) << c.what;
      EXPECT_EQ(*model().FindRow(r), c.written) << c.what << " row " << r;
    }
  }
  // A fixed row given a fitted height becomes fitted; a fitted one given a fixed height fixed.
  sheet.Rows(3).SetStoredHeight({15, true});
  EXPECT_EQ(*model().FindRow(3), (workbook::RowInfo{300, false, false, std::nullopt}));
  sheet.Rows(12).SetStoredHeight({15, false});
  EXPECT_EQ(*model().FindRow(12), (workbook::RowInfo{300, true, false, std::nullopt}));
  for (double bad : {-1.0, 409.5})
    EXPECT_EQ(ErrorOf([&] { sheet.Rows(9).SetStoredHeight({bad, true}); }), 1004) << bad;
}

// Writers store the height a row's text needs without the custom flag; that height is
// the row's, and what the engines copy into every block.
TEST_F(RowEdits, FittedHeightsReadBackAsStored) {
  workbook::RowInfo& fitted = model().MutableRow(12);
  fitted.heightTwips = 358;
  // Guards the premise: if a new row record came with the custom flag set, the reading below would
  // say nothing about fitted rows.
  ASSERT_FALSE(fitted.customHeight);
  EXPECT_DOUBLE_EQ(sheet.Rows(12).RowHeight().ToDouble(), 17.9);
}

// As in Excel: hidden rows and columns measure 0, 0 hides, a positive size shows.
TEST_F(RowEdits, HiddenRowsAndColumnsMeasureZeroAndZeroHidesThem) {
  sheet.Rows(4).SetRowHeight(18);
  sheet.Rows(4).SetRowHeight(0);
  ASSERT_NE(model().FindRow(4), nullptr);
  EXPECT_TRUE(model().FindRow(4)->hidden);
  EXPECT_EQ(model().FindRow(4)->heightTwips, 360) << "kept for when the row is shown again";
  EXPECT_EQ(sheet.Rows(4).RowHeight().ToDouble(), 0.0);
  EXPECT_TRUE(sheet.Rows("4:5").RowHeight().IsNull());
  // Row 10 had no record before, so writing the 0 read from row 4 hides it with the sheet's
  // default height, not with row 4's 360 twips.
  sheet.Rows(10).SetRowHeight(sheet.Rows(4).RowHeight().ToDouble());
  EXPECT_TRUE(model().FindRow(10)->hidden) << "a hidden row copied by its height";
  EXPECT_EQ(model().FindRow(10)->heightTwips, model().defaultRowHeightTwips);
  sheet.Rows(4).SetRowHeight(15);
  EXPECT_FALSE(model().FindRow(4)->hidden);
  EXPECT_EQ(sheet.Rows(4).RowHeight().ToDouble(), 15.0);

  model().MutableColumn(3).hidden = true;  // as a file holds it
  model().MutableColumn(3).width256 = 3254;
  EXPECT_EQ(sheet.Columns(3).ColumnWidth().ToDouble(), 0.0);
  sheet.Columns(5).SetColumnWidth(0);
  ASSERT_NE(model().FindColumn(5), nullptr);
  EXPECT_TRUE(model().FindColumn(5)->hidden);
  EXPECT_EQ(model().FindColumn(5)->width256, 2340) << "the default width, to show again with";
  // C and E are hidden and measure 0, while D between them has the default width, so there is no
  // common answer.
  EXPECT_TRUE(sheet.Columns("C:E").ColumnWidth().IsNull());
  // Writes back the 0 that a hidden column reads. The 3254 must survive this, or the column's
  // width would be lost once it is shown again.
  sheet.Columns(3).SetColumnWidth(sheet.Columns(3).ColumnWidth().ToDouble());
  EXPECT_EQ(model().FindColumn(3)->width256, 3254) << "hiding again keeps the width";
  sheet.Columns(3).SetColumnWidth(12);
  EXPECT_FALSE(model().FindColumn(3)->hidden);
  EXPECT_DOUBLE_EQ(sheet.Columns(3).ColumnWidth().ToDouble(), 12);
}

}  // namespace
}  // namespace kq::excel

/*
 * Builds in memory the workbook that the codec tests save and read back, with cells, styles,
 * formulas, page layout and names chosen to reach different record kinds. Styles are interned
 * first because cells carry the ids that come back. Formulas start without a cached result, apart
 * from the stale one, and lean on cells, a second sheet and a name defined further down. The rich
 * text is a separate step that runs on a finished book and fills a cell the builder leaves empty.
 */
#pragma once
// A workbook that uses every part of the model the codec writes.
#include <memory>

#include "platform/workbook/workbook.h"

namespace kq::xls::testing {

inline std::unique_ptr<workbook::Workbook> BuildSampleWorkbook() {
  using namespace workbook;
  auto book = std::make_unique<Workbook>();
  // This reference is used to the end of the function, so adding the second sheet must not move
  // the first.
  Worksheet& data = book->AddSheet("Data");
  Worksheet& other = book->AddSheet("Other sheet");

  CellStyle header;
  header.font.weight = 700;
  header.font.name = "Times New Roman";
  header.font.heightTwips = 240;
  header.fill.pattern = 1;
  header.fill.foreground = 13;  // yellow
  header.borders.bottom.line = BorderLine::Thin;
  header.borders.top.line = BorderLine::Double;
  header.alignment.horizontal = HorizontalAlign::Centre;
  StyleId headerStyle = book->styles.Intern(header);
  CellStyle date;
  date.numberFormat = "yyyy-mm-dd";
  StyleId dateStyle = book->styles.Intern(date);
  CellStyle money;
  money.numberFormat = "#,##0.00";
  money.font.italic = true;
  money.alignment.wrap = true;
  money.alignment.vertical = VerticalAlign::Top;
  StyleId moneyStyle = book->styles.Intern(money);

  data.SetCell(1, 1, {std::string("Name"), headerStyle});
  data.SetCell(1, 2, {std::string("Value"), headerStyle});
  data.SetCell(1, 3, {std::string("Date"), headerStyle});
  data.SetValue(2, 1, std::string("alpha"));
  data.SetCell(2, 2, {12.5, moneyStyle});
  data.SetValue(3, 1, std::string("beta"));
  data.SetValue(3, 2, -3.0);
  // The literal is split where a letter such as c or d follows an escape, since it would otherwise
  // be read as another hex digit.
  data.SetValue(4, 1, std::string("\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87"));
  data.SetValue(4, 2, 1234.5678);
  data.SetValue(5, 2, 0.01);
  // Serial 45000 is 15 March 2023 in the 1900 date system.
  data.SetCell(2, 3, {45000.0, dateStyle});
  data.SetValue(2, 4, true);
  data.SetValue(3, 4, CellError::Div0);
  data.SetCell(5, 4, {CellValue{}, headerStyle});  // blank with a format
  data.SetValue(6, 2, Formula{"=SUM(B2:B4)", {}});
  data.SetValue(7, 2, Formula{"=B2*2+ROUND(B3/3,2)", {}});
  data.SetValue(8, 2, Formula{"=IF(B2>10,\"big\",\"small\")", {}});
  data.SetValue(9, 2, Formula{"='Other sheet'!A1&\"x\"", {}});
  // Excel applies the minus before the power, so B2 = 12.5 gives 156.25, not -156.25.
  data.SetValue(10, 2, Formula{"=-B2^2", {}});
  data.SetValue(11, 2, Formula{"=50%*B2", {}});
  data.SetValue(12, 2, Formula{"=COUNTIF(A2:A4,\"a*\")", {}});
  data.SetValue(13, 2, Formula{"=CONCATENATE(\"a\",\"b\",LEFT(A2,2))", {}});
  data.SetValue(14, 2, Formula{"=DATE(2024,1,31)", {}});
  data.SetValue(15, 2, Formula{"=AVERAGE(B2,B3)+MAX($B$2:$B$3)", {}});
  // Rate points at 7 on the other sheet, so the result is (12.5 - 3) * 7 = 66.5. Without the name
  // the formula cannot be saved.
  data.SetValue(16, 2, Formula{"=(B2+B3)*Rate", {}});
  data.SetValue(17, 2, Formula{"=SUM(B2:B3)/0", {}});
  data.SetValue(18, 2, Formula{"=B3*2", 999.0});  // a result gone stale since it was cached
  data.SetCell(20, 1, {std::string("merged"), headerStyle});
  // First row, first column, last row, last column: A20:C21, then B23:D23 within one row.
  data.mergedAreas.push_back({20, 1, 21, 3});
  data.mergedAreas.push_back({23, 2, 23, 4});

  data.MutableRow(2).heightTwips = 600;
  data.MutableRow(2).customHeight = true;
  data.MutableRow(5).hidden = true;
  // Row 30 lies below the last cell, so its properties must survive without any cell in it.
  data.MutableRow(30).heightTwips = 400;
  data.MutableRow(30).customHeight = true;
  data.MutableColumn(1).width256 = 5000;
  data.MutableColumn(1).customWidth = true;
  data.MutableColumn(3).width256 = 3000;
  data.MutableColumn(3).customWidth = true;
  data.MutableColumn(3).hidden = true;
  data.defaultColumnWidth = 10;
  data.rowBreaks = {10, 25};
  data.columnBreaks = {3};

  PageSetup& p = data.pageSetup;
  p.paperSize = 8;
  p.landscape = true;
  p.fitToPage = true;
  p.fitWidth = 1;
  // One page wide and 0 tall: Excel then takes as many pages down as it needs.
  p.fitHeight = 0;
  p.leftMargin = 0.5;
  p.rightMargin = 0.4;
  p.topMargin = 0.9;
  p.bottomMargin = 0.8;
  p.headerMargin = 0.3;
  p.footerMargin = 0.2;
  p.header = "&CPage &P of &N";
  p.footer = "&L&D";
  p.centreHorizontally = true;
  p.printGridlines = true;
  p.firstPageNumber = 3;
  p.useFirstPageNumber = true;

  data.window.frozenRows = 1;
  data.window.frozenColumns = 1;
  data.window.zoomPercent = 85;
  data.window.showGridlines = false;
  data.window.selected = true;

  other.SetValue(1, 1, std::string("hello"));
  other.SetValue(2, 1, 7.0);
  other.pageSetup.scale = 80;
  other.hidden = false;

  // The second value is the sheet the name belongs to, 0 for Data; -1 makes it the whole
  // workbook's.
  book->names.push_back({"Print_Area", 0, "Data!$A$1:$D$20", false, true});
  book->names.push_back({"Print_Titles", 0, "Data!$1:$1", false, true});
  book->names.push_back({"Rate", -1, "'Other sheet'!$A$2", false, false});
  return book;
}

// Rich text in the sample's Data!A8, for codecs that carry runs: "合计 SUM" in bold red
// Times New Roman, then back to the cell's font.
inline void AddSampleRichText(workbook::Workbook& book) {
  using namespace workbook;
  Font boldRed;
  boldRed.name = "Times New Roman";
  boldRed.heightTwips = 240;
  boldRed.weight = 700;
  boldRed.colour = 10;
  // Run offsets count UTF-8 bytes: "Total " takes 6, the two Chinese characters 6, the space 1 and
  // SUM 3, so the red run covers 6 to 16.
  book.Sheet(0).SetCell(8, 1, {std::string("Total \xE5\x90\x88\xE8\xAE\xA1 SUM end"), 0,
                               {{6, boldRed}, {16, Font{}}}});
}

}  // namespace kq::xls::testing

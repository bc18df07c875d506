#pragma once
#include <gtest/gtest.h>

#include "platform/basic/runtime_error.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/worksheet.h"
#include "platform/workbook/workbook.h"

namespace kq::excel {

// A hidden application with one new workbook; the clipboard starts and ends empty.
class ExcelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyClipboard();
    app = Application::Create();
    book = app->Workbooks().Add();
    sheet = book.ActiveSheet();
  }
  void TearDown() override {
    EmptyClipboard();
    app->Quit();
  }

  workbook::Worksheet& model() { return sheet.Model(); }
  const workbook::CellStyle& StyleAt(int r, int c) {
    const workbook::Cell* cell = model().FindCell(r, c);
    return book.Model().styles.Get(cell ? cell->style : 0);
  }
  workbook::StyleId Style(const workbook::CellStyle& s) { return book.Model().styles.Intern(s); }

  Ref<Application> app;
  Workbook book;
  Worksheet sheet;
};

// The RuntimeError raised by `f`; number 0 and no description when it raised none.
template <class F>
RuntimeError RaisedError(F&& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e;
  }
  return RuntimeError(0, "");
}

// The number of a RuntimeError raised by `f`, or 0 when it raised none.
template <class F>
int ErrorOf(F&& f) {
  return RaisedError(f).number();
}

}  // namespace kq::excel

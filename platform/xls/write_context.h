#pragma once
// What the sheets' writers share with the globals writer.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/workbook/calc/formula_results.h"
#include "platform/workbook/workbook.h"
#include "platform/xls/drawing_records.h"
#include "platform/xls/formula_links.h"
#include "platform/xls/shared_strings.h"

namespace kq::xls {

struct WriteContext {
  const workbook::Workbook* book = nullptr;
  const workbook::FormulaResults* results = nullptr;  // what each formula is saved with
  FormulaLinks links;
  std::vector<uint16_t> styleXf;  // by StyleId, the XF index of its cell format
  // FONT records: 0-3 the default font, then one per other font, from index 5 on.
  std::vector<workbook::Font> fonts;
  std::map<workbook::Font, uint16_t> fontIndex;  // past the default
  std::vector<SharedString> strings;
  std::unordered_map<std::string, uint32_t> stringIndex;  // by text, and runs when rich
  uint32_t stringUses = 0;
  DrawingGroupWriter drawings;  // filled by the sheets, written by the globals

  // The FONT index of `font`, added when new. REQUIRES: fonts holds the default ones.
  uint16_t FontOf(const workbook::Font& font);
  // The SST index of `text` with `runs`, added when new.
  uint32_t StringOf(const std::string& text, const workbook::TextRuns* runs = nullptr);
  uint16_t XfOf(workbook::StyleId style) const {
    return style < styleXf.size() ? styleXf[style] : styleXf[0];
  }
};

// Appends the substream of sheet `index`, from its BOF to its EOF, to `out`.
void WriteSheet(WriteContext& ctx, size_t index, std::vector<uint8_t>& out);

}  // namespace kq::xls

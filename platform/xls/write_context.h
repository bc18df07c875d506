#pragma once
// What the sheets' writers share with the globals writer.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/workbook/calc/formula_results.h"
#include "platform/workbook/workbook.h"
#include "platform/xls/drawing_records.h"
#include "platform/xls/formula_links.h"

namespace kq::xls {

struct WriteContext {
  const workbook::Workbook* book = nullptr;
  const workbook::FormulaResults* results = nullptr;  // what each formula is saved with
  FormulaLinks links;
  std::vector<uint16_t> styleXf;  // by StyleId, the XF index of its cell format
  std::vector<std::string> strings;
  std::unordered_map<std::string, uint32_t> stringIndex;
  uint32_t stringUses = 0;
  DrawingGroupWriter drawings;  // filled by the sheets, written by the globals

  uint32_t SharedString(const std::string& text) {
    ++stringUses;
    auto [it, added] = stringIndex.try_emplace(text, uint32_t(strings.size()));
    if (added) strings.push_back(text);
    return it->second;
  }
  uint16_t XfOf(workbook::StyleId style) const {
    return style < styleXf.size() ? styleXf[style] : styleXf[0];
  }
};

// Appends the substream of sheet `index`, from its BOF to its EOF, to `out`.
void WriteSheet(WriteContext& ctx, size_t index, std::vector<uint8_t>& out);

}  // namespace kq::xls

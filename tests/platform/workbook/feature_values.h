#pragma once
// Features as the tests' templates hold them.
#include <memory>
#include <string>
#include <vector>

#include "platform/workbook/conditional_format.h"
#include "platform/workbook/picture.h"

namespace kq::workbook::testing {

// One rule on `areas`: bold where `formula` (written for the first area's top-left cell) holds.
inline ConditionalFormat BoldWhere(std::vector<CellRange> areas, std::string formula) {
  ConditionalFormat cf;
  cf.areas = std::move(areas);
  ConditionalRule rule;
  rule.kind = ConditionKind::Expression;
  rule.op = ConditionOperator::None;
  rule.formula1 = std::move(formula);
  rule.style.bold = true;
  cf.rules = {rule};
  return cf;
}

// A small PNG-headed picture over `anchor`.
inline Picture Logo(DrawingAnchor anchor) {
  Picture p;
  p.anchor = anchor;
  p.bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{0x89, 'P', 'N', 'G'});
  return p;
}

}  // namespace kq::workbook::testing

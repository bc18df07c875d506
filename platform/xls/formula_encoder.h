#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/workbook.h"
#include "platform/xls/formula_links.h"

namespace kq::xls {

enum class FormulaUse {
  Cell,  // a cell formula: operands as values
  Name,  // a defined name: operands as references, "," at the top level is a union
  // A rule of conditional formats and validation, written for the cell `base`: operands as
  // values, references with a relative part as offsets from `base` (RefN, AreaN).
  Rule,
  RuleList,  // a validation list's source: Rule with the operands as references
};

// The cell a rule's formula is written for, 1-based.
struct FormulaBase {
  int row = 1;
  int column = 1;
};

// Encodes formula text (with or without "=") into BIFF8 tokens. Sheet references use
// EXTERNSHEET index = sheet index; names use their position in links.names + 1. The values
// of array constants go to `constants`, which the record holds after the tokens; without
// it a formula holding one is refused. Throws RuntimeError 1004 naming the formula and
// what cannot be encoded.
std::vector<uint8_t> EncodeFormula(std::string_view formula, const FormulaLinks& links,
                                   FormulaUse use = FormulaUse::Cell,
                                   std::vector<uint8_t>* constants = nullptr,
                                   FormulaBase base = {});
// The same for a formula already read into `tokens` (TokenizeFormula's), which it uses up.
std::vector<uint8_t> EncodeFormulaTokens(std::string_view formula,
                                         std::vector<workbook::FormulaToken> tokens,
                                         const FormulaLinks& links,
                                         FormulaUse use = FormulaUse::Cell,
                                         std::vector<uint8_t>* constants = nullptr,
                                         FormulaBase base = {});

}  // namespace kq::xls

namespace kq::xls {

// What the encoder needs of `book`: its sheet and defined names, as the writer numbers them.
FormulaLinks WritingLinks(const workbook::Workbook& book);

}  // namespace kq::xls

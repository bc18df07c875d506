#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/workbook/calc/formula_results.h"
#include "platform/workbook/workbook.h"

namespace kq::xlsx {

class ZipWriter;

struct WriteContext {
  const workbook::Workbook* book = nullptr;
  const workbook::FormulaResults* results = nullptr;
  // Shared strings by text, numbered as met; the texts live in the workbook being written.
  std::unordered_map<std::string_view, uint32_t> stringIndex;
  std::vector<std::string_view> strings;
  std::vector<const workbook::TextRuns*> stringRuns;  // by string, nullptr for plain text
  size_t stringUses = 0;
  // The next conditional rule's differential style: styles.xml lists them sheet by sheet,
  // format by format, rule by rule, as the sheets are then written.
  size_t nextDxf = 0;
  // The images written so far, by the bytes the pictures share, with their part names.
  std::unordered_map<const std::vector<uint8_t>*, std::string> images;

  uint32_t StringIndex(std::string_view text) {
    ++stringUses;
    auto [it, added] = stringIndex.try_emplace(text, uint32_t(strings.size()));
    if (added) {
      strings.push_back(text);
      stringRuns.push_back(nullptr);
    }
    return it->second;
  }
  // A text with runs has a string of its own.
  uint32_t RichStringIndex(std::string_view text, const workbook::TextRuns* runs) {
    ++stringUses;
    strings.push_back(text);
    stringRuns.push_back(runs);
    return uint32_t(strings.size() - 1);
  }
};

// Each writes one part: xl/worksheets/sheet<index + 1>.xml, xl/styles.xml, xl/sharedStrings.xml.
void WriteSheet(WriteContext& ctx, size_t index, ZipWriter& zip);
void WriteStyles(const workbook::Workbook& book, ZipWriter& zip);
class XmlWriter;
// A font's properties as `element` (<font>, or <rPr> of a run), its name in `nameElement`.
void WriteFont(XmlWriter& w, const workbook::Font& font, std::string_view element, std::string_view nameElement);
void WriteSharedStrings(const WriteContext& ctx, ZipWriter& zip);
// xl/comments<index + 1>.xml and xl/drawings/vmlDrawing<index + 1>.vml.
void WriteComments(const workbook::Worksheet& sheet, size_t index, ZipWriter& zip);
// xl/drawings/drawing<index + 1>.xml with its relationships and the images it shows.
void WriteDrawing(WriteContext& ctx, size_t index, ZipWriter& zip);

}  // namespace kq::xlsx

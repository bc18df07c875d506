#pragma once
// What the workbook part and the styles tell the sheets' readers.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/workbook/workbook.h"
#include "platform/xlsx/colours.h"
#include "platform/xlsx/zip_reader.h"

namespace kq::xlsx {

struct ReadContext {
  ZipReader* zip = nullptr;
  workbook::Workbook* book = nullptr;
  std::vector<workbook::StyleId> xfStyles;  // by cellXfs index
  std::vector<std::string> strings;         // the shared strings
  // A shared string's runs by its index (none for plain text): each run's start and, when its
  // properties are given, its font; a run without them is in the cell's font.
  struct RawRun {
    uint32_t start = 0;
    std::optional<workbook::Font> font;
  };
  std::vector<std::vector<RawRun>> stringRuns;
  ThemeColours theme{};
  std::unique_ptr<ColourMapper> colours;  // made with the styles, then used by the runs too
  std::vector<workbook::DifferentialStyle> dxfs;  // the styles conditional formats name
  bool date1904 = false;
  std::vector<std::string> dropped;  // in order, without repeats
  std::set<std::string> droppedSeen;
  void Drop(const std::string& what) {
    if (droppedSeen.insert(what).second) dropped.push_back(what);
  }
};

// Fills the styles of ctx.book (the default style first) and ctx.xfStyles from `part`.
void ReadStyles(ReadContext& ctx, const std::string& part, const std::string& themePart);
void ReadSharedStrings(ReadContext& ctx, const std::string& part);
// Reads the worksheet part into `sheet`; the sheet's own relationships name what it refers to.
void ReadSheet(ReadContext& ctx, const std::string& part, workbook::Worksheet& sheet);
// The comments part of a sheet into its comments.
void ReadComments(ReadContext& ctx, const std::string& part, workbook::Worksheet& sheet);
// Which of them are shown, from the sheet's VML drawing.
void ReadNoteShapes(ReadContext& ctx, const std::string& part, workbook::Worksheet& sheet);
// The pictures of a sheet's drawing part.
void ReadDrawing(ReadContext& ctx, const std::string& part, workbook::Worksheet& sheet);

// "1", "true", "on" (any case) and "0", "false", "off"; `otherwise` for nullptr or other text.
bool ParseBool(const char* text, bool otherwise);
// A whole number, clamped to [low, high]; `otherwise` when absent or not a number.
long ParseLong(const char* text, long otherwise, long low, long high);
// A number as the format writes them ("1E3", "-0.5"); `otherwise` when absent or not one.
double ParseDouble(const char* text, double otherwise);

}  // namespace kq::xlsx

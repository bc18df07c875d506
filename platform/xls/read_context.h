#pragma once
// What the globals substream tells the sheets' readers.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/workbook/workbook.h"
#include "platform/xls/drawing_records.h"
#include "platform/xls/formula_links.h"
#include "platform/xls/shared_strings.h"
#include "platform/xls/style_records.h"

namespace kq::xls {

struct ReadContext {
  workbook::Workbook* book = nullptr;
  std::vector<workbook::Font> fonts;  // by file font index with index 4 skipped
  std::unordered_map<uint16_t, std::string> formats;  // by format index; the last record wins
  std::vector<XfRecord> xfs;
  std::vector<std::optional<workbook::StyleId>> xfStyles;  // filled on first use
  std::vector<SharedString> sst;
  std::vector<StoredBlip> blips;  // the picture store, by FBSE number - 1
  FormulaLinks links;
  FormulaLinks writingLinks;  // as the writer will number sheets and names
  std::vector<std::string> dropped;        // in order, without repeats
  std::set<std::string> droppedSeen;

  // The font of a file font index (4 skipped); the first font for an index out of range.
  workbook::Font FontAt(uint16_t index) const;
  workbook::CellStyle StyleFromXf(const XfRecord& xf) const;
  // The model's runs of `text` for a cell in `cellFont`: positions as byte offsets, runs
  // that change nothing left out.
  workbook::TextRuns RunsOf(const std::string& text, const std::vector<FileRun>& runs,
                            const workbook::Font& cellFont) const;
  workbook::StyleId StyleOfXf(uint16_t xf);
  // Why the writer could not write `formula` back; nullopt when it can.
  std::optional<std::string> Unwritable(const std::string& formula, bool name = false) const;
  void Drop(const std::string& what) {
    if (droppedSeen.insert(what).second) dropped.push_back(what);
  }
};

// Reads one worksheet substream starting at its BOF, at `offset` of `stream`, up to its
// EOF; returns the offset just after the EOF. Throws FormatError for a sheet without its EOF.
size_t ReadSheet(ReadContext& ctx, std::span<const uint8_t> stream, size_t offset,
                 workbook::Worksheet& sheet);

}  // namespace kq::xls

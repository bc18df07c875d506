#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/workbook/defined_name.h"

namespace kq::workbook {

// A stream of the compound file that the model does not interpret but keeps, such as the
// summary-information streams.
struct KeptStream {
  std::string name;
  std::vector<uint8_t> bytes;
  bool operator==(const KeptStream&) const = default;
};

// What a workbook holds beside its sheets and styles, as plain values compared whole. A
// property a save writes belongs here, so that a workbook's stamp sees it change.
struct WorkbookProperties {
  std::vector<DefinedName> names;
  int activeSheet = 0;
  int firstVisibleTab = 0;
  bool date1904 = false;
  uint16_t codePage = 1200;
  // Colours 8..63 of the palette as 0xRRGGBB; a new workbook's is Excel's default palette.
  std::array<uint32_t, 56> palette = {};
  std::vector<KeptStream> keptStreams;
  bool operator==(const WorkbookProperties&) const = default;
};

}  // namespace kq::workbook

#pragma once
// What of a sheet a smaller grid cannot hold: the question a save in another format and a
// change of limits ask before anything is written.
#include <optional>
#include <string>

#include "platform/basic/api.h"
#include "platform/workbook/sheet_limits.h"
#include "platform/workbook/worksheet.h"

namespace kq::workbook {

// The first of what `sheet` holds outside `limits`, named for a message ("cell IW1", "the
// merged area A1:IW2", "a manual break at row 70000", ...); nullopt when all of it lies
// within them. Cells, merged areas, breaks, links, validation, conditional formats,
// comments, pictures and the filter are asked; the properties of rows and columns beyond
// the grid (formats of empty rows and columns) are not: a smaller grid just has none.
KQ_API std::optional<std::string> FirstOutside(const Worksheet& sheet, const SheetLimits& limits);

}  // namespace kq::workbook

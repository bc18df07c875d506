#pragma once
// The walk over the main query's rows: the first row of every employee pastes a fresh copy
// of the expanded block below the one before and fills its header; every row fills its day.
#include <string>
#include <vector>

#include "platform/basic/checked_int.h"

namespace kq::ado {
class Recordset;
}

namespace kq::common {
class EngineRun;
}

namespace kq::monthsheet {

struct DayFill;

struct WalkResult {
  Int16 BlocksWritten = 0;
  std::vector<int> BlockTops;   // the report row each block starts at, in order
};

// Walks `rows` from the first to the last. A row starts a new block unless it belongs to the
// same non-empty employee as the row before; the clipboard is emptied before blocks 0, 4,
// 8, ... The month cell receives "<yearText>-<monthText>". The progress bar follows the rows.
WalkResult WriteEmployeeBlocks(const DayFill& fill, common::EngineRun& run, ado::Recordset& rows,
                               const std::string& yearText, const std::string& monthText);

}  // namespace kq::monthsheet

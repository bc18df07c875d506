/*
 * Counts up one process-wide atomic, so concurrent calls get distinct numbers from 1.
 */
#include "platform/workbook/revision.h"

#include <atomic>

namespace kq::workbook {

uint64_t NextRevision() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace kq::workbook

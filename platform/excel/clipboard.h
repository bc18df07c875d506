#pragma once
#include <memory>
#include <mutex>

#include "platform/basic/api.h"
#include "platform/workbook/cell_block.h"

namespace kq::excel {

// The process-wide clipboard: one content for every application of the process, as the
// system clipboard is. Emptying it discards the content.
class KQ_API Clipboard {
 public:
  // What a copy leaves: the cells, and the owner of the style table they refer to.
  struct Cells {
    std::shared_ptr<const workbook::CellBlock> block;
    const workbook::StyleTable* styles = nullptr;
    std::shared_ptr<const void> owner;  // keeps `styles` alive
  };

  static Clipboard& Instance();
  void Empty();
  bool HoldsCells() const;
  void SetCells(std::shared_ptr<const Cells> cells);
  std::shared_ptr<const Cells> GetCells() const;

 private:
  Clipboard() = default;
  mutable std::mutex mutex_;
  std::shared_ptr<const Cells> cells_;
};

// Empties the clipboard, as the reports do when they finish.
KQ_API void EmptyClipboard();

}  // namespace kq::excel

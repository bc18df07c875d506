/*
 * Keeps one mutex-guarded pointer to the copied cells and hands out shares of it, so a reader's
 * cells outlast a later Empty or SetCells.
 */
#include "platform/excel/clipboard.h"

namespace kq::excel {

Clipboard& Clipboard::Instance() {
  static Clipboard clipboard;
  return clipboard;
}

void Clipboard::Empty() {
  // Declared before the lock, so the old cells are let go after the mutex is released.
  std::shared_ptr<const Cells> gone;
  std::lock_guard lock(mutex_);
  gone.swap(cells_);
}

bool Clipboard::HoldsCells() const {
  std::lock_guard lock(mutex_);
  return cells_ != nullptr;
}

void Clipboard::SetCells(std::shared_ptr<const Cells> cells) {
  std::lock_guard lock(mutex_);
  cells_.swap(cells);
}

std::shared_ptr<const Clipboard::Cells> Clipboard::GetCells() const {
  std::lock_guard lock(mutex_);
  return cells_;
}

void EmptyClipboard() { Clipboard::Instance().Empty(); }

}  // namespace kq::excel

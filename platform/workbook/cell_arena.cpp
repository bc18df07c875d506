/*
 * Serves each request by moving a pointer through the newest chunk, and takes a new chunk when the
 * request does not fit. What was left of the old chunk is then given up, since only the newest one
 * is tracked. Chunks under 2 MB come from operator new and larger ones from mmap, and the
 * destructor returns each the way it came.
 */
#include "platform/workbook/cell_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace kq::workbook {
namespace {

constexpr std::size_t kFirstChunk = 16 * 1024;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

}  // namespace

CellArena::~CellArena() {
  for (const Chunk& c : chunks_) {
    if (c.mapped)
      munmap(c.base, c.size);
    else
      ::operator delete(c.base);
  }
}

void* CellArena::do_allocate(std::size_t bytes, std::size_t alignment) {
  std::size_t pad = (alignment - reinterpret_cast<std::uintptr_t>(next_) % alignment) % alignment;
  if (next_ && pad + bytes <= left_) {
    void* p = next_ + pad;
    next_ += pad + bytes;
    left_ -= pad + bytes;
    return p;
  }
  // Chunks double with the sheet, up to huge pages.
  std::size_t size = std::max({kFirstChunk, std::min(total_, kHugePage), bytes + alignment});
  Chunk chunk{nullptr, size, false};
  if (size >= kHugePage) {
    // Whole huge pages: a 3 MB request takes 4 MB. The rounded size is what the chunk records, so
    // later requests can use the rest.
    size = (size + kHugePage - 1) / kHugePage * kHugePage;
    // Over-allocate to place the chunk on a huge-page boundary.
    void* raw =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto addr = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t aligned = (addr + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > addr) munmap(raw, aligned - addr);
    // The head cut off above is under 2 MB, so part of the extra 2 MB is still mapped behind the
    // chunk and goes back here.
    std::uintptr_t end = addr + size + kHugePage;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    chunk = Chunk{reinterpret_cast<void*>(aligned), size, true};
  } else {
    chunk.base = ::operator new(size);
  }
  chunks_.push_back(chunk);
  total_ += chunk.size;
  next_ = static_cast<char*>(chunk.base);
  left_ = chunk.size;
  pad = (alignment - reinterpret_cast<std::uintptr_t>(next_) % alignment) % alignment;
  void* p = next_ + pad;
  next_ += pad + bytes;
  left_ -= pad + bytes;
  return p;
}

}  // namespace kq::workbook

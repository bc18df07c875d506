#pragma once
// Internal: where a sheet keeps its rows' cells.
#include <cstddef>
#include <memory_resource>
#include <vector>

namespace kq::workbook {

// Hands out memory in chunks that grow with the sheet: small sheets take little, and once
// a sheet is large its chunks are 2 MB and asked for as huge pages, so that a report of a
// million cells costs the system hundreds of page faults instead of tens of thousands.
// Memory comes back only when the arena goes (with its sheet); the pool above it reuses
// what rows give back.
class CellArena : public std::pmr::memory_resource {
 public:
  CellArena() = default;
  ~CellArena() override;
  CellArena(const CellArena&) = delete;
  CellArena& operator=(const CellArena&) = delete;

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  struct Chunk {
    void* base;
    std::size_t size;
    bool mapped;  // from mmap, else from operator new
  };
  std::vector<Chunk> chunks_;
  char* next_ = nullptr;  // free space of the newest chunk
  std::size_t left_ = 0;
  std::size_t total_ = 0;  // bytes of all chunks
};

}  // namespace kq::workbook

#pragma once
// Internal: how a sheet's rows get the memory for their cells.
#include <array>
#include <cstddef>
#include <memory_resource>
#include <new>

namespace kq::workbook {

// Blocks in steps of 16 bytes, each size with its own list of blocks given back: a row of
// 20 cells of 16 bytes takes 320 bytes, where pools of powers of two would take 512, and a
// row given back is taken by the next row of its size. Blocks larger than the lists go to
// `upstream` and back.
class SlotPool : public std::pmr::memory_resource {
 public:
  static constexpr std::size_t kStep = 16;
  static constexpr std::size_t kLargest = 1024 * kStep;

  explicit SlotPool(std::pmr::memory_resource* upstream) : upstream_(upstream) {}
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

 private:
  struct Free {
    Free* next;
  };

  static std::size_t Steps(std::size_t bytes) { return bytes == 0 ? 1 : (bytes + kStep - 1) / kStep; }
  static bool Listed(std::size_t bytes, std::size_t alignment) {
    return bytes <= kLargest && alignment <= kStep;
  }

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (!Listed(bytes, alignment)) return upstream_->allocate(bytes, alignment);
    const std::size_t steps = Steps(bytes);
    if (Free* block = free_[steps - 1]) {
      free_[steps - 1] = block->next;
      return block;
    }
    return upstream_->allocate(steps * kStep, kStep);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
    if (!Listed(bytes, alignment)) {
      upstream_->deallocate(p, bytes, alignment);
      return;
    }
    const std::size_t steps = Steps(bytes);
    free_[steps - 1] = ::new (p) Free{free_[steps - 1]};
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  std::pmr::memory_resource* upstream_;
  std::array<Free*, kLargest / kStep> free_{};
};

}  // namespace kq::workbook

#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace kq::ado {

// Texts copied into blocks that never move, each named by a handle of 48 bits. Blocks start
// small and double up to kLargestBlock: a result of a few texts takes little, a large one is
// written once, without the copies (and the second touch of every page) of a buffer that
// grows by reallocation. Each text is its length (LEB128: one byte below 128) and its bytes.
// Internal to this layer.
class TextArena {
 public:
  static constexpr size_t kFirstBlock = 256;
  static constexpr size_t kLargestBlock = size_t{256} << 10;

  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // Copies `text` into the arena. Raises RuntimeError 6 (Overflow) past 2^24 blocks.
  uint64_t Add(std::string_view text) {
    if (text.size() >= 0x80 || text.size() >= room_) return AddToNewPlace(text);
    const uint64_t handle = Handle(current_, used_);
    char* at = blocks_[current_].get() + used_;
    *at = static_cast<char>(text.size());
    if (!text.empty()) std::memcpy(at + 1, text.data(), text.size());
    used_ += 1 + text.size();
    room_ -= 1 + text.size();
    return handle;
  }
  // The text that Add gave `handle` for; valid as long as the arena.
  std::string_view Text(uint64_t handle) const {
    const auto* p = reinterpret_cast<const unsigned char*>(blocks_[handle >> kOffsetBits].get() +
                                                           (handle & kOffsetMask));
    size_t length = *p & 0x7F;
    for (int shift = 7; *p++ & 0x80; shift += 7) length |= static_cast<size_t>(*p & 0x7F) << shift;
    return {reinterpret_cast<const char*>(p), length};
  }

 private:
  static constexpr int kOffsetBits = 24;  // a block's offsets; the block's index above
  static constexpr uint64_t kOffsetMask = (uint64_t{1} << kOffsetBits) - 1;
  static uint64_t Handle(size_t block, size_t offset) {
    return (static_cast<uint64_t>(block) << kOffsetBits) | offset;
  }
  uint64_t AddToNewPlace(std::string_view text);
  size_t NewBlock(size_t size);

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t current_ = 0;              // the block texts go into; none before the first text
  size_t used_ = 0;                 // its bytes written
  size_t room_ = 0;                 // its bytes left
  size_t nextBlock_ = kFirstBlock;  // the size of the next block
};

}  // namespace kq::ado

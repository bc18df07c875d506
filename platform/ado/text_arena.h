#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace kq::ado {

// Texts copied into blocks that never move, so the view of a text added stays valid as long
// as the arena. Blocks start small and double up to kLargestBlock: a result of a few texts
// takes little, a large one is written once, without the copies (and the second touch of
// every page) of a buffer that grows by reallocation. Internal to this layer.
class TextArena {
 public:
  static constexpr size_t kFirstBlock = 256;
  static constexpr size_t kLargestBlock = size_t{256} << 10;

  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // The copy of `text` in the arena.
  std::string_view Add(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > room_) return AddToNewBlock(text);
    char* at = next_;
    std::memcpy(at, text.data(), text.size());
    next_ += text.size();
    room_ -= text.size();
    return {at, text.size()};
  }

 private:
  std::string_view AddToNewBlock(std::string_view text);
  char* NewBlock(size_t size);

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;  // where the next text goes in the current block
  size_t room_ = 0;       // bytes left in the current block
  size_t nextBlock_ = kFirstBlock;  // the size of the next block
};

}  // namespace kq::ado

#include "platform/ado/text_arena.h"

#include <cstring>

namespace kq::ado {

char* TextArena::NewBlock(size_t size) {
  // Left uninitialised: only the bytes written are ever touched.
  blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
  return blocks_.back().get();
}

std::string_view TextArena::AddToNewBlock(std::string_view text) {
  if (text.size() > nextBlock_) {
    // A text longer than a block has a block of its own; the current one stays open.
    char* own = NewBlock(text.size());
    std::memcpy(own, text.data(), text.size());
    return {own, text.size()};
  }
  next_ = NewBlock(nextBlock_);
  room_ = nextBlock_;
  if (nextBlock_ < kLargestBlock) nextBlock_ *= 2;
  return Add(text);
}

}  // namespace kq::ado

#include "platform/ado/text_arena.h"

#include "platform/basic/runtime_error.h"

namespace kq::ado {
namespace {

// The LEB128 bytes of `length` at `at`; how many.
size_t PutLength(size_t length, char* at) {
  size_t n = 0;
  do {
    const auto low = static_cast<unsigned char>(length & 0x7F);
    length >>= 7;
    at[n++] = static_cast<char>(length ? low | 0x80 : low);
  } while (length);
  return n;
}

}  // namespace

size_t TextArena::NewBlock(size_t size) {
  if (blocks_.size() > (size_t{1} << (48 - kOffsetBits)) - 1)
    throw RuntimeError(ErrorNumber::kOverflow, "A record set holds too many texts.");
  // Left uninitialised: only the bytes written are ever touched.
  blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
  return blocks_.size() - 1;
}

uint64_t TextArena::AddToNewPlace(std::string_view text) {
  char prefix[10];
  const size_t prefixBytes = PutLength(text.size(), prefix);
  const size_t size = prefixBytes + text.size();
  if (size > room_ && size > nextBlock_) {
    // A text longer than a block has a block of its own; the current one stays open.
    const size_t own = NewBlock(size);
    std::memcpy(blocks_[own].get(), prefix, prefixBytes);
    std::memcpy(blocks_[own].get() + prefixBytes, text.data(), text.size());  // not empty
    return Handle(own, 0);
  }
  if (size > room_) {
    current_ = NewBlock(nextBlock_);
    used_ = 0;
    room_ = nextBlock_;
    if (nextBlock_ < kLargestBlock) nextBlock_ *= 2;
  }
  const uint64_t handle = Handle(current_, used_);
  char* at = blocks_[current_].get() + used_;
  std::memcpy(at, prefix, prefixBytes);
  if (!text.empty()) std::memcpy(at + prefixBytes, text.data(), text.size());
  used_ += size;
  room_ -= size;
  return handle;
}

}  // namespace kq::ado

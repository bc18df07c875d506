#include "platform/ado/text_arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kq::ado {
namespace {

// Texts that fill blocks to the byte, overflow them, outgrow the largest block and come
// between such: each keeps its bytes while every later text is added.
TEST(TextArenaTest, EveryTextKeepsItsBytesWhileMoreAreAdded) {
  const size_t lengths[] = {0,
                            1,
                            TextArena::kFirstBlock - 1,
                            1,  // fills the first block exactly
                            1,
                            TextArena::kFirstBlock * 2,
                            TextArena::kLargestBlock + 1,  // a block of its own
                            7,
                            TextArena::kLargestBlock,
                            0,
                            3 * TextArena::kLargestBlock,
                            5};
  std::vector<std::string> texts;
  for (size_t n = 0; n < 12; ++n)  // past the doubling, into blocks of the largest size
    for (size_t length : lengths) {
      texts.push_back(std::string(length, static_cast<char>('a' + n % 26)));
    }
  for (size_t i = 0; i < 2000; ++i) texts.push_back("第" + std::to_string(i) + "行");

  TextArena arena;
  std::vector<std::string_view> added;
  for (const std::string& text : texts) added.push_back(arena.Add(text));
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(added[i], texts[i]) << "text " << i;
    if (!texts[i].empty()) {
      ASSERT_NE(added[i].data(), texts[i].data()) << "a copy, not a view";
    }
  }
}

}  // namespace
}  // namespace kq::ado

#include "platform/ado/text_arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kq::ado {
namespace {

// Texts that fill blocks to the byte, overflow them, outgrow the largest block, need one,
// two and three bytes for their length and come between such: each reads back by its handle
// while every later text is added.
TEST(TextArenaTest, EveryTextReadsBackByItsHandleWhileMoreAreAdded) {
  const size_t lengths[] = {0,
                            1,
                            TextArena::kFirstBlock - 3,
                            0,  // with its length, fills the first block to the byte
                            1,
                            127,
                            128,  // two bytes of length
                            TextArena::kFirstBlock * 2,
                            16383,
                            16384,                         // three bytes of length
                            TextArena::kLargestBlock + 1,  // a block of its own
                            7,
                            TextArena::kLargestBlock,
                            0,
                            3 * TextArena::kLargestBlock,
                            5};
  std::vector<std::string> texts;
  for (size_t n = 0; n < 12; ++n) {  // past the doubling, into blocks of the largest size
    for (size_t length : lengths) {
      texts.push_back(std::string(length, static_cast<char>('a' + n % 26)));
    }
  }
  for (size_t i = 0; i < 2000; ++i) texts.push_back("第" + std::to_string(i) + "行");

  TextArena arena;
  std::vector<uint64_t> handles;
  for (const std::string& text : texts) {
    handles.push_back(arena.Add(text));
    ASSERT_LT(handles.back(), uint64_t{1} << 48) << "a handle has 48 bits";
  }
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(arena.Text(handles[i]), texts[i]) << i;
  EXPECT_EQ(arena.Text(arena.Add(std::string_view())), "");
}

}  // namespace
}  // namespace kq::ado

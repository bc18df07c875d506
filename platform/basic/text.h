#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/api.h"

namespace kq {

// The runtime's text functions on UTF-8 text, counting Unicode code points ("characters").
// A byte that does not start a well-formed UTF-8 sequence counts as one character of its
// own and is kept as it is, so no input makes these functions fail or lose bytes.
// Positions are 1-based; a negative count or a start below 1 raises 5.

// The text split into characters, each the bytes of one code point (or one bad byte), as
// views into `text`, which must outlive them.
KQ_API std::vector<std::string_view> SplitCharacters(std::string_view text);

KQ_API int32_t Len(std::string_view text);
KQ_API std::string Left(std::string_view text, int32_t length);
KQ_API std::string Right(std::string_view text, int32_t length);
// From `start` to the end; "" when start is past the end.
KQ_API std::string Mid(std::string_view text, int32_t start);
KQ_API std::string Mid(std::string_view text, int32_t start, int32_t length);

// Position of the first `find` in `text` at or after `start` (exact comparison), 0 when there
// is none. An empty `find` gives `start` when start <= Len(text) + 1; an empty `text` gives 0.
KQ_API int32_t InStr(std::string_view text, std::string_view find);
KQ_API int32_t InStr(int32_t start, std::string_view text, std::string_view find);

// Blanks are the space character (U+0020) only: tabs and full-width spaces are kept.
KQ_API std::string Trim(std::string_view text);
KQ_API std::string LTrim(std::string_view text);
KQ_API std::string RTrim(std::string_view text);

// Change the letters of the ASCII, Latin-1, basic Greek and Cyrillic and full-width Latin
// ranges (Ａ <-> ａ), as the runtime does for them; every other character, Chinese included,
// is kept as it is.
KQ_API std::string LCase(std::string_view text);
KQ_API std::string UCase(std::string_view text);

// Replace(expression, find, replacement, start, count): the text from `start` on with the
// first `count` occurrences of `find` replaced, left to right without overlap (count -1:
// all). An empty `find` replaces nothing. Raises 5 for start < 1 or count < -1.
KQ_API std::string Replace(std::string_view text, std::string_view find,
                           std::string_view replacement, int32_t start = 1, int32_t count = -1);

// Space(n): n blanks. StringOf(n, c): n copies of the first character of `c` (the runtime's
// String function); raises 5 when `c` is empty.
KQ_API std::string Space(int32_t count);
KQ_API std::string StringOf(int32_t count, std::string_view character);

}  // namespace kq

/*
 * Implements the runtime's string functions on UTF-8 bytes while counting in characters.
 * SequenceLength decides how many bytes the character at an offset takes; OffsetOf, Len, FindAt
 * and MapCase step through the text with it, so they agree on where characters begin. The public
 * functions check their arguments first, turn 1-based positions into byte offsets, and then cut or
 * search the bytes. No state is kept between calls, so each position is found by walking from the
 * start of the text.
 */
#include "platform/basic/text.h"

#include "platform/basic/runtime_error.h"

namespace kq {

namespace {

// Continuation bytes have the bit pattern 10xxxxxx, that is 0x80 to 0xBF.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length in bytes of the well-formed UTF-8 sequence at text[i], or 1 for a bad byte.
size_t SequenceLength(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII; like stray
  // continuation bytes, they fall through to length 1.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;   // no overlong forms
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    // A second byte below 0x90 would encode a code point under U+10000, which has a shorter form.
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;
  }
  // A sequence cut off by the end of the text counts as a bad byte; this test also keeps the reads
  // below within bounds.
  if (i + length > text.size()) return 1;
  const unsigned char second = static_cast<unsigned char>(text[i + 1]);
  if (second < low || second > high) return 1;
  for (size_t k = 2; k < length; ++k)
    if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) return 1;
  return length;
}

// Byte offset of the character numbered `index` (0-based), or text.size() past the end.
size_t OffsetOf(std::string_view text, int64_t index) {
  size_t i = 0;
  // The walk stops at the end of the text, so the result never exceeds text.size() and can be
  // passed to substr without it throwing. An index of zero or less gives 0.
  for (; i < text.size() && index > 0; --index) i += SequenceLength(text, i);
  return i;
}

void CheckLength(int32_t length) {
  if (length < 0)
    throw RuntimeError(ErrorNumber::kInvalidCall,
                       "Invalid procedure call or argument (length " + std::to_string(length) + ")");
}

void CheckStart(int32_t start) {
  if (start < 1)
    throw RuntimeError(ErrorNumber::kInvalidCall,
                       "Invalid procedure call or argument (start " + std::to_string(start) + ")");
}

// Position of `find` in `text` at or after the byte `from`, ending on character boundaries.
size_t FindAt(std::string_view text, std::string_view find, size_t from) {
  // Only character starts are tried, so a match cannot begin inside a multi-byte character. Near
  // the end compare() sees a shortened piece, which cannot equal a longer `find`. An empty `find`
  // would match at once; callers handle that case beforehand.
  for (size_t i = from; i < text.size(); i += SequenceLength(text, i))
    if (text.compare(i, find.size(), find) == 0) return i;
  return std::string_view::npos;
}

// Letters whose two cases sit at a fixed distance: [lower_first, lower_last] <-> + offset.
struct CaseRange {
  char32_t lower_first, lower_last;
  int32_t to_upper;  // added to a small letter to get its capital
};
// No two ranges overlap, neither as small letters nor as capitals, so their order does not affect
// the result. Both cases of every pair take the same number of UTF-8 bytes.
constexpr CaseRange kCaseRanges[] = {
    {U'a', U'z', -32},           // ASCII
    {0x00E0, 0x00F6, -32},       // Latin-1 a-grave .. o-diaeresis
    {0x00F8, 0x00FE, -32},       // o-slash .. thorn (the division sign is skipped)
    {0x03B1, 0x03C1, -32},       // Greek alpha .. rho
    {0x03C3, 0x03C9, -32},       // Greek sigma .. omega (final sigma is skipped)
    {0x0430, 0x044F, -32},       // Cyrillic a .. ya
    {0x0450, 0x045F, -80},       // Cyrillic ie-grave .. dzhe
    {0xFF41, 0xFF5A, -32},       // full-width a .. z
};

// Expects exactly one well-formed sequence, as measured by SequenceLength. The masks strip the
// marker bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
char32_t Decode(std::string_view c) {
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(c[i])); };
  switch (c.size()) {
    case 1: return b(0);
    case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  }
}

// The inverse of Decode, choosing the shortest form: 0xC9 is written as C3 89.
void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string MapCase(std::string_view text, bool to_upper) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = SequenceLength(text, i);
    const std::string_view c = text.substr(i, n);
    i += n;
    // A bad byte is one "character" but no letter: it is copied as it is.
    const bool bad = n == 1 && static_cast<unsigned char>(c[0]) >= 0x80;
    // Decoding a bad byte would turn it into a Latin-1 code point: a lone 0xE4 would pass for
    // U+00E4 and come out as a different, two-byte letter.
    const char32_t cp = bad ? 0 : Decode(c);
    char32_t mapped = cp;
    for (const CaseRange& r : kCaseRanges) {
      // For lowering, the range is shifted onto the capitals: 0x0450..0x045F with -80 becomes
      // 0x0400..0x040F, and subtracting -80 leads back. The unsigned arithmetic wraps, so adding a
      // negative offset gives the right code point.
      const char32_t first = to_upper ? r.lower_first : r.lower_first + r.to_upper;
      const char32_t last = to_upper ? r.lower_last : r.lower_last + r.to_upper;
      if (cp >= first && cp <= last) {
        mapped = to_upper ? cp + r.to_upper : cp - r.to_upper;
        break;
      }
    }
    if (bad || mapped == cp) {
      out.append(c);
    } else {
      Encode(mapped, out);
    }
  }
  return out;
}

}  // namespace

std::vector<std::string_view> SplitCharacters(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = SequenceLength(text, i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

int32_t Len(std::string_view text) {
  int32_t n = 0;
  for (size_t i = 0; i < text.size(); i += SequenceLength(text, i)) ++n;
  return n;
}

std::string Left(std::string_view text, int32_t length) {
  CheckLength(length);
  return std::string(text.substr(0, OffsetOf(text, length)));
}

std::string Right(std::string_view text, int32_t length) {
  CheckLength(length);
  const int32_t total = Len(text);
  // Returning early keeps total - length from going negative below. For "héllo" and 2, total is 5,
  // three characters are skipped (4 bytes) and "lo" remains.
  if (length >= total) return std::string(text);
  return std::string(text.substr(OffsetOf(text, total - length)));
}

std::string Mid(std::string_view text, int32_t start) {
  CheckStart(start);
  return std::string(text.substr(OffsetOf(text, int64_t{start} - 1)));
}

std::string Mid(std::string_view text, int32_t start, int32_t length) {
  CheckStart(start);
  CheckLength(length);
  const size_t begin = OffsetOf(text, int64_t{start} - 1);
  const std::string_view rest = text.substr(begin);
  // The length is counted within `rest`, so start + length is never computed and cannot overflow;
  // a length past the end takes what is left.
  return std::string(rest.substr(0, OffsetOf(rest, length)));
}

int32_t InStr(std::string_view text, std::string_view find) { return InStr(1, text, find); }

int32_t InStr(int32_t start, std::string_view text, std::string_view find) {
  CheckStart(start);
  if (text.empty()) return 0;
  const int32_t total = Len(text);
  // For "abc" an empty `find` gives 4 at start 4, just past the end, and 0 at start 5. This must
  // precede the next test, which would reject start 4.
  if (find.empty()) return start <= total + 1 ? start : 0;
  if (start > total) return 0;
  const size_t at = FindAt(text, find, OffsetOf(text, int64_t{start} - 1));
  if (at == std::string_view::npos) return 0;
  // Converts the byte offset back to a character position: "b" in "éab" is at byte 3, preceded by
  // two characters, so the answer is 3.
  return Len(text.substr(0, at)) + 1;
}

std::string Trim(std::string_view text) { return LTrim(RTrim(text)); }

std::string LTrim(std::string_view text) {
  // A byte search is enough, since 0x20 never occurs inside a multi-byte UTF-8 sequence. Text made
  // only of spaces gives npos and so "".
  const size_t b = text.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string RTrim(std::string_view text) {
  const size_t e = text.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

std::string LCase(std::string_view text) { return MapCase(text, false); }
std::string UCase(std::string_view text) { return MapCase(text, true); }

std::string Replace(std::string_view text, std::string_view find, std::string_view replacement,
                    int32_t start, int32_t count) {
  CheckStart(start);
  if (count < -1)
    throw RuntimeError(ErrorNumber::kInvalidCall,
                       "Invalid procedure call or argument (count " + std::to_string(count) + ")");
  // Characters before `start` are dropped from the result: Replace("abcb", "b", "x", 3) gives
  // "cx".
  const std::string_view rest = text.substr(OffsetOf(text, int64_t{start} - 1));
  // An empty `find` must leave here: it would match without advancing `from`, and with count -1
  // the loop would not end.
  if (find.empty() || count == 0) return std::string(rest);
  std::string out;
  size_t from = 0;
  for (int32_t done = 0; count == -1 || done < count; ++done) {
    const size_t at = FindAt(rest, find, from);
    if (at == std::string_view::npos) break;
    out.append(rest, from, at - from);
    out.append(replacement);
    // Searching resumes after the match in the source, so inserted text is not searched again:
    // "aa" to "b" in "aaa" gives "ba".
    from = at + find.size();
  }
  out.append(rest, from);
  return out;
}

std::string Space(int32_t count) {
  CheckLength(count);
  return std::string(static_cast<size_t>(count), ' ');
}

std::string StringOf(int32_t count, std::string_view character) {
  CheckLength(count);
  if (character.empty())
    throw RuntimeError(ErrorNumber::kInvalidCall,
                       "Invalid procedure call or argument (empty character)");
  // The emptiness test must come first, because SequenceLength reads the byte at offset 0.
  const std::string_view first = character.substr(0, SequenceLength(character, 0));
  std::string out;
  out.reserve(first.size() * static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) out.append(first);
  return out;
}

}  // namespace kq

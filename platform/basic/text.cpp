#include "platform/basic/text.h"

#include "platform/basic/runtime_error.h"

namespace kq {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length in bytes of the well-formed UTF-8 sequence at text[i], or 1 for a bad byte.
size_t SequenceLength(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;   // no overlong forms
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;
  }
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
  for (size_t i = from; i < text.size(); i += SequenceLength(text, i))
    if (text.compare(i, find.size(), find) == 0) return i;
  return std::string_view::npos;
}

std::string MapAscii(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out)
    if (c >= from && c <= static_cast<char>(from + 25)) c = static_cast<char>(c - from + to);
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
  return std::string(rest.substr(0, OffsetOf(rest, length)));
}

int32_t InStr(std::string_view text, std::string_view find) { return InStr(1, text, find); }

int32_t InStr(int32_t start, std::string_view text, std::string_view find) {
  CheckStart(start);
  if (text.empty()) return 0;
  const int32_t total = Len(text);
  if (find.empty()) return start <= total + 1 ? start : 0;
  if (start > total) return 0;
  const size_t at = FindAt(text, find, OffsetOf(text, int64_t{start} - 1));
  if (at == std::string_view::npos) return 0;
  return Len(text.substr(0, at)) + 1;
}

std::string Trim(std::string_view text) { return LTrim(RTrim(text)); }

std::string LTrim(std::string_view text) {
  const size_t b = text.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string RTrim(std::string_view text) {
  const size_t e = text.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

std::string LCase(std::string_view text) { return MapAscii(text, 'A', 'a'); }
std::string UCase(std::string_view text) { return MapAscii(text, 'a', 'A'); }

std::string Replace(std::string_view text, std::string_view find, std::string_view replacement,
                    int32_t start, int32_t count) {
  CheckStart(start);
  if (count < -1)
    throw RuntimeError(ErrorNumber::kInvalidCall,
                       "Invalid procedure call or argument (count " + std::to_string(count) + ")");
  const std::string_view rest = text.substr(OffsetOf(text, int64_t{start} - 1));
  if (find.empty() || count == 0) return std::string(rest);
  std::string out;
  size_t from = 0;
  for (int32_t done = 0; count == -1 || done < count; ++done) {
    const size_t at = FindAt(rest, find, from);
    if (at == std::string_view::npos) break;
    out.append(rest, from, at - from);
    out.append(replacement);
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
  const std::string_view first = character.substr(0, SequenceLength(character, 0));
  std::string out;
  out.reserve(first.size() * static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) out.append(first);
  return out;
}

}  // namespace kq

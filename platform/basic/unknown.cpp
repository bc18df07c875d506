#include "platform/basic/unknown.h"

#include "platform/basic/runtime_error.h"

namespace kq {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Byte positions of the braced text, "{" at 0: groups of 8-4-4-4-12 hex digits.
constexpr int kDashAt[] = {9, 14, 19, 24};
constexpr size_t kBracedLength = 38;

[[noreturn]] void Invalid(const std::string& text) {
  throw RuntimeError(ErrorNumber::kInvalidCall, "Invalid identifier \"" + text + "\"");
}

}  // namespace

Guid Guid::Parse(const std::string& text) {
  if (text.size() != kBracedLength || text.front() != '{' || text.back() != '}') Invalid(text);
  Guid g;
  size_t byte = 0;
  for (size_t i = 1; i + 1 < text.size();) {
    bool dash = false;
    for (int d : kDashAt) dash = dash || static_cast<size_t>(d) == i;
    if (dash) {
      if (text[i] != '-') Invalid(text);
      ++i;
      continue;
    }
    int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) Invalid(text);
    // A dash between the two digits of one byte is caught here as a bad digit.
    g.bytes[byte++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  if (byte != g.bytes.size()) Invalid(text);
  return g;
}

std::string Guid::ToString() const {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s = "{";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 15];
  }
  s += '}';
  return s;
}

// {00000000-0000-0000-C000-000000000046}, constant-initialised so that other libraries'
// static objects may use it.
const Guid IID_IUnknown = {{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

}  // namespace kq

/*
 * Turns "_xHHHH_" escapes back into UTF-8 in one pass, copying through whatever does not fit that
 * form.
 */
#include "platform/xlsx/text_decoding.h"

#include <cctype>
#include <cstdlib>

namespace kq::xlsx {
namespace {

// Three bytes are enough, since four hex digits reach no higher than U+FFFF.
void AppendUtf8(std::string& out, unsigned c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string DecodeEscapedText(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 7 <= text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      bool hex = true;
      for (size_t k = i + 2; k < i + 6; ++k) hex = hex && std::isxdigit(static_cast<unsigned char>(text[k]));
      if (hex) {
        const unsigned c = unsigned(std::strtoul(std::string(text.substr(i + 2, 4)).c_str(), nullptr, 16));
        // A surrogate half alone is no character: it stays as written.
        if (c < 0xD800 || c > 0xDFFF) {
          AppendUtf8(out, c);
          // With the loop's own step this passes all seven characters. The decoded character is
          // not scanned again, so "_x005F_x0041_" gives "_x0041_".
          i += 6;
          continue;
        }
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace kq::xlsx

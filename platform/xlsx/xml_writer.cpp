/*
 * Builds XML in a string buffer and passes it to the zip writer each time about 64 KB have
 * gathered. Open leaves the start tag unfinished so that Attr can extend it; the next content or
 * child adds the ">", and Close turns a tag that got neither into "<a/>". The names of open
 * elements wait on a stack, from which Close and Finish write the end tags.
 */
#include "platform/xlsx/xml_writer.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/xlsx/zip_writer.h"

namespace kq::xlsx {
namespace {

void AppendHex4(std::string& out, unsigned v) {
  static const char* kDigits = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(v >> shift) & 0xF]);
}

// "_x0041_" at `at`: what a reader would decode, so a literal one needs its "_" escaped.
bool LooksEncoded(std::string_view text, size_t at) {
  // The pattern takes 7 bytes, so the length test comes first and keeps text[at + 6] inside the
  // view. The caller has already matched the "_" at `at`.
  if (at + 7 > text.size() || text[at + 1] != 'x' || text[at + 6] != '_') return false;
  for (size_t i = at + 2; i < at + 6; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

}  // namespace

XmlWriter::XmlWriter(ZipWriter& zip, std::string name) : zip_(zip) {
  // Bytes go to the part the zip writer began last, so finish this one before creating another
  // XmlWriter on the same zip.
  zip_.Begin(std::move(name));
  buffer_.reserve(kFlushBytes + 4096);
  buffer_ += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
}

XmlWriter::~XmlWriter() = default;

// `plain` marks where the stretch not yet copied begins. For "a&b" this appends "a", then "&amp;",
// moves plain to 2 and appends "b" at the end. Bytes from 0x80 up, as in UTF-8 sequences, pass
// through unchanged.
void XmlWriter::Escape(std::string& out, std::string_view text, bool attribute) {
  size_t plain = 0;
  auto flushPlain = [&](size_t upTo) {
    out.append(text.data() + plain, upTo - plain);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const char* replacement = nullptr;
    switch (c) {
      case '&': replacement = "&amp;"; break;
      case '<': replacement = "&lt;"; break;
      case '>': replacement = "&gt;"; break;
      case '"': if (attribute) replacement = "&quot;"; break;
      // A parser turns a literal tab or line feed in an attribute value into a space; a character
      // reference survives.
      case '\t': if (attribute) replacement = "&#9;"; break;
      case '\n': if (attribute) replacement = "&#10;"; break;
      // Needed in content too, where line-end normalisation would read a literal carriage return
      // as a line feed.
      case '\r': replacement = "&#13;"; break;
      // "_x0041_" becomes "_x005F_x0041_": the first group decodes to "_" and the rest stays
      // literal.
      case '_': if (LooksEncoded(text, i)) replacement = "_x005F_"; break;
      default:
        if (c < 0x20 && c != '\t' && c != '\n') {
          flushPlain(i);
          out += "_x";
          AppendHex4(out, c);
          out.push_back('_');
          plain = i + 1;
        }
        continue;
    }
    if (!replacement) continue;
    flushPlain(i);
    out += replacement;
    plain = i + 1;
  }
  flushPlain(text.size());
}

void XmlWriter::AppendNumber(std::string& out, double value) {
  // to_chars would give "inf" or "nan" here, which a reader cannot take as a cell's number.
  if (!std::isfinite(value)) value = 0;
  if (value == 0) value = 0;  // no "-0"
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room.
  char buf[32];
  // Whole numbers in full: the shortest form of 100000 is "1e+05", which readers such as
  // openpyxl take for a fraction.
  auto [end, ec] = std::trunc(value) == value && std::fabs(value) < 1e15
                       ? std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(value))
                       : std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

XmlWriter& XmlWriter::Open(std::string_view name) {
  EndStartTag();
  buffer_.push_back('<');
  buffer_ += name;
  open_.push_back(name);
  inStartTag_ = true;
  return *this;
}

// Call it after Open and before any content or child: it appends to the tag still unfinished in
// the buffer.
XmlWriter& XmlWriter::Attr(std::string_view name, std::string_view value) {
  buffer_.push_back(' ');
  buffer_ += name;
  buffer_ += "=\"";
  Escape(buffer_, value, true);
  buffer_.push_back('"');
  return *this;
}

XmlWriter& XmlWriter::Attr(std::string_view name, int64_t value) {
  buffer_.push_back(' ');
  buffer_ += name;
  buffer_ += "=\"";
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  buffer_.append(buf, end);
  buffer_.push_back('"');
  return *this;
}

XmlWriter& XmlWriter::Attr(std::string_view name, double value) {
  buffer_.push_back(' ');
  buffer_ += name;
  buffer_ += "=\"";
  AppendNumber(buffer_, value);
  buffer_.push_back('"');
  return *this;
}

XmlWriter& XmlWriter::Text(std::string_view text) {
  // Even an empty text ends the start tag and leads to "<a></a>"; Element skips the call to get
  // "<a/>".
  EndStartTag();
  Escape(buffer_, text, false);
  MaybeFlush();
  return *this;
}

XmlWriter& XmlWriter::Number(double value) {
  EndStartTag();
  AppendNumber(buffer_, value);
  return *this;
}

XmlWriter& XmlWriter::Integer(int64_t value) {
  EndStartTag();
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  buffer_.append(buf, end);
  return *this;
}

XmlWriter& XmlWriter::Close() {
  // An element must be open, since back() on an empty stack is undefined.
  std::string_view name = open_.back();
  open_.pop_back();
  if (inStartTag_) {
    buffer_ += "/>";
    inStartTag_ = false;
  } else {
    buffer_ += "</";
    buffer_ += name;
    buffer_.push_back('>');
  }
  MaybeFlush();
  return *this;
}

XmlWriter& XmlWriter::Element(std::string_view name, std::string_view text) {
  Open(name);
  if (!text.empty()) Text(text);
  return Close();
}

// May run in the middle of an element, because the end tags come from open_ and not from the
// buffer.
void XmlWriter::Flush() {
  zip_.Write(buffer_);
  buffer_.clear();
}

void XmlWriter::Finish() {
  while (!open_.empty()) Close();
  // The zip part stays current after this, until the zip writer begins another or finishes.
  Flush();
}

}  // namespace kq::xlsx

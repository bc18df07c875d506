#pragma once
// The one writer of every XML part: elements, escaped attributes and text, numbers in their
// shortest exact form, buffered and handed on to the package in large pieces.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kq::xlsx {

class ZipWriter;

class XmlWriter {
 public:
  // Starts the part `name` of `zip` with the XML declaration.
  XmlWriter(ZipWriter& zip, std::string name);
  ~XmlWriter();  // does not flush: call Finish
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  // `name` must outlive the element (a literal).
  XmlWriter& Open(std::string_view name);
  XmlWriter& Attr(std::string_view name, std::string_view value);
  XmlWriter& Attr(std::string_view name, const char* value) { return Attr(name, std::string_view(value)); }
  XmlWriter& Attr(std::string_view name, const std::string& value) { return Attr(name, std::string_view(value)); }
  XmlWriter& Attr(std::string_view name, int64_t value);
  XmlWriter& Attr(std::string_view name, int value) { return Attr(name, int64_t(value)); }
  XmlWriter& Attr(std::string_view name, unsigned value) { return Attr(name, int64_t(value)); }
  XmlWriter& Attr(std::string_view name, double value);
  XmlWriter& BoolAttr(std::string_view name, bool value) { return Attr(name, value ? "1" : "0"); }
  // Text content, escaped; characters XML cannot carry are written as _xHHHH_.
  XmlWriter& Text(std::string_view text);
  XmlWriter& Number(double value);
  XmlWriter& Integer(int64_t value);
  XmlWriter& Close();  // the innermost open element
  // An element holding only `text`, or empty.
  XmlWriter& Element(std::string_view name, std::string_view text);
  // Closes every open element and hands the rest to the package.
  void Finish();

  // For loops over many small elements: markup appended as it stands (the caller escapes
  // what needs it), then Written() once per element.
  std::string& Raw() {
    EndStartTag();
    return buffer_;
  }
  void Written() { MaybeFlush(); }

  // Appends `text` escaped for XML content or an attribute value.
  static void Escape(std::string& out, std::string_view text, bool attribute);
  static void AppendNumber(std::string& out, double value);

 private:
  void EndStartTag() {
    if (inStartTag_) {
      buffer_.push_back('>');
      inStartTag_ = false;
    }
  }
  void MaybeFlush() {
    if (buffer_.size() >= kFlushBytes) Flush();
  }
  void Flush();

  static constexpr size_t kFlushBytes = 1 << 16;
  ZipWriter& zip_;
  std::string buffer_;
  std::vector<std::string_view> open_;
  bool inStartTag_ = false;
};

}  // namespace kq::xlsx

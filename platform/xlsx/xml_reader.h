#pragma once
// Event-driven reading of one XML part with expat: elements reach the handler with their
// namespace resolved, whatever prefix the file chose; a document type declaration is refused
// outright (no entity is ever expanded), and nesting and text lengths are bounded.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xlsx/zip_reader.h"

namespace kq::xlsx {

// The namespaces the reader tells apart; Strict URIs count as their transitional twins.
enum class Ns : uint8_t {
  None,
  Main,           // SpreadsheetML
  Relationships,  // r:id and the like inside parts
  PackageRels,    // .rels parts
  ContentTypes,
  Drawing,        // xdr
  DrawingMain,    // a:
  Markup,         // mc:
  Vml,
  VmlOffice,
  VmlExcel,
  Other
};

Ns NamespaceOf(std::string_view uri);

// Attributes as expat hands them: name, value, name, value, ..., nullptr.
class XmlAttributes {
 public:
  explicit XmlAttributes(const char** raw) : raw_(raw) {}
  // The value of the attribute `local` in namespace `ns` (Ns::None for unprefixed ones).
  const char* Find(std::string_view local, Ns ns = Ns::None) const;
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const char** a = raw_; *a; a += 2) {
      std::string_view name = a[0];
      size_t sep = name.rfind('\x01');
      if (sep == std::string_view::npos) visit(Ns::None, name, a[1]);
      else visit(NamespaceOf(name.substr(0, sep)), name.substr(sep + 1), a[1]);
    }
  }

 private:
  const char** raw_;
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void Start(Ns ns, std::string_view local, const XmlAttributes& attributes) = 0;
  virtual void End(Ns ns, std::string_view local) = 0;
  // Character data inside the current element, possibly in several pieces.
  virtual void Text(std::string_view) {}
};

// Parses the part `name` of `zip` into `handler`; false when the part is absent. Throws
// FormatError naming the part and the line for malformed XML, a DTD, nesting deeper than
// 256 or an element's text over 32 MB; what the handler throws goes through unchanged.
bool ParseXmlPart(ZipReader& zip, std::string_view name, XmlHandler& handler);
// The same for bytes already at hand.
void ParseXml(std::string_view bytes, std::string_view name, XmlHandler& handler);

}  // namespace kq::xlsx

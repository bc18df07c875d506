/*
 * Wraps an expat parser so that one XML part reaches an XmlHandler as events with resolved
 * namespaces. ParseXmlPart pushes chunks into Parser::Feed as the zip reader inflates them, while
 * ParseXml feeds its bytes in one call. The static callbacks check the limits, split expat's
 * joined names and call the handler under Guard. A failure inside a callback is stored in the
 * Parser and stops expat; Feed turns it into an exception once XML_Parse has returned.
 */
#include "platform/xlsx/xml_reader.h"

#include <expat.h>

#include <exception>
#include <memory>

#include "platform/xlsx/format_error.h"

namespace kq::xlsx {
namespace {

constexpr int kMaxDepth = 256;
// The count restarts at each start and end tag, so this bounds one run of character data between
// two tags.
constexpr size_t kMaxTextBytes = size_t(32) << 20;

struct Known {
  std::string_view uri;
  Ns ns;
};
constexpr Known kKnown[] = {
    {"http://schemas.openxmlformats.org/spreadsheetml/2006/main", Ns::Main},
    {"http://purl.oclc.org/ooxml/spreadsheetml/main", Ns::Main},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", Ns::Relationships},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", Ns::Relationships},
    {"http://schemas.openxmlformats.org/package/2006/relationships", Ns::PackageRels},
    {"http://schemas.openxmlformats.org/package/2006/content-types", Ns::ContentTypes},
    {"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing", Ns::Drawing},
    {"http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing", Ns::Drawing},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", Ns::DrawingMain},
    {"http://purl.oclc.org/ooxml/drawingml/main", Ns::DrawingMain},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", Ns::Markup},
    {"urn:schemas-microsoft-com:vml", Ns::Vml},
    {"urn:schemas-microsoft-com:office:office", Ns::VmlOffice},
    {"urn:schemas-microsoft-com:office:excel", Ns::VmlExcel},
};

class Parser {
 public:
  Parser(std::string_view name, XmlHandler& handler) : name_(name), handler_(handler) {
    // Expat joins namespace URI and local name with this separator. U+0001 cannot occur in an XML
    // 1.0 document, so Split and XmlAttributes can cut at it without ambiguity.
    parser_ = XML_ParserCreateNS(nullptr, '\x01');
    if (!parser_) throw std::bad_alloc();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Parser::OnStart, &Parser::OnEnd);
    XML_SetCharacterDataHandler(parser_, &Parser::OnText);
    XML_SetStartDoctypeDeclHandler(parser_, &Parser::OnDoctype);
    XML_SetEntityDeclHandler(parser_, &Parser::OnEntity);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
  }
  ~Parser() { XML_ParserFree(parser_); }

  // `last` tells expat that the document ends here, which is when an unclosed element or an empty
  // document becomes an error.
  void Feed(std::string_view chunk, bool last) {
    if (XML_Parse(parser_, chunk.data(), int(chunk.size()), last) == XML_STATUS_OK) return;
    // At most one of caught_ and stopReason_ is set. Both come before expat's own error, which
    // after XML_StopParser only says that parsing was aborted.
    if (caught_) std::rethrow_exception(caught_);
    const std::string where = " at line " + std::to_string(XML_GetCurrentLineNumber(parser_));
    if (!stopReason_.empty()) throw FormatError("the part \"" + std::string(name_) + "\" " + stopReason_ + where);
    throw FormatError("the part \"" + std::string(name_) + "\" is not well-formed XML (" +
                      XML_ErrorString(XML_GetErrorCode(parser_)) + where + ")");
  }

 private:
  // The first failure wins. This returns normally, so a callback that calls it must itself return
  // without reaching the handler.
  void Stop(std::string reason) {
    if (stopReason_.empty() && !caught_) stopReason_ = std::move(reason);
    XML_StopParser(parser_, XML_FALSE);
  }
  // A callback must not throw through expat's C frames: the exception waits in caught_.
  template <typename F>
  void Guard(F f) {
    // Expat may still deliver callbacks after XML_StopParser, such as the end of an empty element
    // whose start stopped it. The handler must not see them.
    if (caught_ || !stopReason_.empty()) return;
    try {
      f();
    } catch (...) {
      caught_ = std::current_exception();
      XML_StopParser(parser_, XML_FALSE);
    }
  }
  // "urn:schemas-microsoft-com:vml", the separator and "shape" give Ns::Vml and "shape". `local`
  // points into expat's string, so it is good only during the callback.
  static void Split(const char* raw, Ns& ns, std::string_view& local) {
    std::string_view name = raw;
    size_t sep = name.rfind('\x01');
    if (sep == std::string_view::npos) {
      ns = Ns::None;
      local = name;
    } else {
      ns = NamespaceOf(name.substr(0, sep));
      local = name.substr(sep + 1);
    }
  }
  static void OnStart(void* data, const char* name, const char** attributes) {
    auto* p = static_cast<Parser*>(data);
    // The root has depth 1, so 256 nested elements pass and the 257th stops the parse.
    if (++p->depth_ > kMaxDepth) return p->Stop("nests elements deeper than " + std::to_string(kMaxDepth));
    p->textBytes_ = 0;
    p->Guard([&] {
      Ns ns;
      std::string_view local;
      Split(name, ns, local);
      p->handler_.Start(ns, local, XmlAttributes(attributes));
    });
  }
  static void OnEnd(void* data, const char* name) {
    auto* p = static_cast<Parser*>(data);
    --p->depth_;
    p->textBytes_ = 0;
    p->Guard([&] {
      Ns ns;
      std::string_view local;
      Split(name, ns, local);
      p->handler_.End(ns, local);
    });
  }
  static void OnText(void* data, const char* text, int length) {
    auto* p = static_cast<Parser*>(data);
    // Expat may deliver one text in several calls, so the lengths are added up; the piece that
    // crosses the limit is not handed on.
    p->textBytes_ += size_t(length);
    if (p->textBytes_ > kMaxTextBytes) return p->Stop("holds a text longer than 32 MB");
    p->Guard([&] { p->handler_.Text(std::string_view(text, size_t(length))); });
  }
  static void OnDoctype(void* data, const char*, const char*, const char*, int) {
    static_cast<Parser*>(data)->Stop("has a document type declaration, which a workbook part may not have");
  }
  static void OnEntity(void* data, const char*, int, const char*, int, const char*, const char*, const char*,
                       const char*) {
    static_cast<Parser*>(data)->Stop("declares entities, which a workbook part may not do");
  }

  std::string_view name_;
  XmlHandler& handler_;
  XML_Parser parser_;
  int depth_ = 0;
  size_t textBytes_ = 0;
  std::string stopReason_;
  std::exception_ptr caught_;
};

}  // namespace

Ns NamespaceOf(std::string_view uri) {
  for (const Known& k : kKnown)
    if (k.uri == uri) return k.ns;
  // Ns::Other stands for a URI that is not in the table, while Split keeps Ns::None for names
  // without a namespace.
  return Ns::Other;
}

// Returns nullptr when nothing matches. A default namespace does not apply to attributes, so an
// unprefixed one carries no separator and matches only Ns::None. The value lies in expat's memory:
// copy it if it is needed after Start.
const char* XmlAttributes::Find(std::string_view local, Ns ns) const {
  for (const char** a = raw_; *a; a += 2) {
    std::string_view name = a[0];
    size_t sep = name.rfind('\x01');
    if (sep == std::string_view::npos) {
      if (ns == Ns::None && name == local) return a[1];
    } else if (name.substr(sep + 1) == local && NamespaceOf(name.substr(0, sep)) == ns) {
      return a[1];
    }
  }
  return nullptr;
}

bool ParseXmlPart(ZipReader& zip, std::string_view name, XmlHandler& handler) {
  Parser parser(name, handler);
  // For an absent part the handler gets no events. An empty part does exist: Read returns true
  // without calling the sink, and the closing Feed then throws because there is no root element.
  if (!zip.Read(name, [&](std::string_view chunk) { parser.Feed(chunk, false); })) return false;
  parser.Feed({}, true);
  return true;
}

void ParseXml(std::string_view bytes, std::string_view name, XmlHandler& handler) {
  Parser parser(name, handler);
  parser.Feed(bytes, true);
}

}  // namespace kq::xlsx

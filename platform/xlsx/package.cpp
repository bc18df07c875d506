/*
 * Finds what a part refers to by reading the relationships part that belongs to it. Targets inside
 * the package are resolved against the source part's folder while reading, so callers can open
 * them directly, and types are cut to their last word. Callers then search the list by id or by
 * type.
 */
#include "platform/xlsx/package.h"

#include "platform/xlsx/xml_reader.h"

namespace kq::xlsx {
namespace {

class RelationshipsReader : public XmlHandler {
 public:
  RelationshipsReader(std::string_view source, std::vector<Relationship>& out) : source_(source), out_(out) {}
  void Start(Ns, std::string_view local, const XmlAttributes& a) override {
    if (local != "Relationship") return;
    const char* id = a.Find("Id");
    const char* type = a.Find("Type");
    const char* target = a.Find("Target");
    // An entry lacking one of these is skipped.
    if (!id || !type || !target) return;
    Relationship r;
    r.id = id;
    std::string_view t = type;
    // Without a slash, rfind gives npos, which plus 1 wraps to 0 and keeps the whole type.
    r.type = std::string(t.substr(t.rfind('/') + 1));
    const char* mode = a.Find("TargetMode");
    r.external = mode && std::string_view(mode) == "External";
    // An external target is not a part name, so it stays as written.
    r.target = r.external ? std::string(target) : ResolveTarget(source_, target);
    out_.push_back(std::move(r));
  }
  void End(Ns, std::string_view) override {}

 private:
  std::string_view source_;
  std::vector<Relationship>& out_;
};

}  // namespace

// For xl/workbook.xml this gives xl/_rels/workbook.xml.rels; an empty name gives _rels/.rels, the
// package's own.
std::string RelationshipsPartOf(std::string_view part) {
  const size_t slash = part.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash + 1)) + "_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

std::string ResolveTarget(std::string_view source, std::string_view target) {
  std::string path;
  // A leading slash counts from the package root, so the source's folder is not put in front.
  if (!target.empty() && (target.front() == '/' || target.front() == '\\')) {
    path = std::string(target);
  } else {
    const size_t slash = source.rfind('/');
    path = (slash == std::string_view::npos ? std::string() : std::string(source.substr(0, slash + 1))) +
           std::string(target);
  }
  // Segments, with "." and ".." applied.
  std::vector<std::string> segments;
  std::string segment;
  auto push = [&] {
    // From xl/worksheets/sheet1.xml, ../drawings/drawing1.xml becomes xl/drawings/drawing1.xml.
    // Steps above the root are ignored.
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    segment.clear();
  };
  for (char c : path) {
    if (c == '/' || c == '\\') push();
    else segment.push_back(c);
  }
  // The last segment has no slash after it to push it.
  push();
  std::string joined;
  for (const std::string& s : segments) {
    if (!joined.empty()) joined.push_back('/');
    joined += s;
  }
  return PartKey(joined);
}

std::vector<Relationship> ReadRelationships(ZipReader& zip, std::string_view source) {
  std::vector<Relationship> rels;
  RelationshipsReader reader(source, rels);
  ParseXmlPart(zip, RelationshipsPartOf(source), reader);
  return rels;
}

// The result points into rels, so it holds only while that vector lives unchanged; null when no id
// matches.
const Relationship* FindById(const std::vector<Relationship>& rels, std::string_view id) {
  for (const Relationship& r : rels)
    if (r.id == id) return &r;
  return nullptr;
}

// Takes the shortened type, such as "image", and gives the first match in file order.
const Relationship* FindByType(const std::vector<Relationship>& rels, std::string_view type) {
  for (const Relationship& r : rels)
    if (r.type == type) return &r;
  return nullptr;
}

}  // namespace kq::xlsx

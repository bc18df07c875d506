#pragma once
// The package's relationships: which part is the workbook, its sheets, styles and the rest.
// Targets are followed, never guessed from part names.
#include <string>
#include <string_view>
#include <vector>

#include "platform/xlsx/zip_reader.h"

namespace kq::xlsx {

struct Relationship {
  std::string id;
  std::string type;    // the last segment of the type URI: "worksheet", "styles", ...
  std::string target;  // a part key (PartKey), or the URL of an external target
  bool external = false;
};

// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml"; "_rels/.rels" for "" (the package).
std::string RelationshipsPartOf(std::string_view part);
// `target` read from the relationships of `source`: relative to its folder unless it
// starts with "/"; "." and ".." resolved (".." past the root is dropped).
std::string ResolveTarget(std::string_view source, std::string_view target);
// The relationships of `source` ("" for the package's own); empty when it has none.
std::vector<Relationship> ReadRelationships(ZipReader& zip, std::string_view source);
const Relationship* FindById(const std::vector<Relationship>& rels, std::string_view id);
const Relationship* FindByType(const std::vector<Relationship>& rels, std::string_view type);

}  // namespace kq::xlsx

// libFuzzer target: any bytes either read as a workbook or are refused with FormatError.
// The first byte picks what the rest is: a whole package (mutations of the zip), or the XML
// of a worksheet, styles and shared strings part placed into a valid package (mutations
// that reach the XML readers past the zip's checks).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/basic/runtime_error.h"
#include "platform/xlsx/format_error.h"
#include "platform/xlsx/workbook_reader.h"
#include "platform/xlsx/workbook_writer.h"
#include "tests/platform/xlsx/package_builder.h"

namespace {

const char* kRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";

std::string Wrapped(const std::string& xml) {
  // One text split in three at markers the corpus seeds hold; parts without one are empty.
  auto cut = [&](size_t from, const char* marker) {
    size_t at = xml.find(marker, from);
    return at == std::string::npos ? xml.size() : at;
  };
  const size_t a = cut(0, "\x01"), b = cut(a + 1 > xml.size() ? xml.size() : a + 1, "\x01");
  auto piece = [&](size_t from, size_t to) { return from >= xml.size() ? std::string() : xml.substr(from, to - from); };
  using kq::xlsx::testing::PackagePart;
  std::vector<PackagePart> parts = kq::xlsx::testing::MinimalParts(piece(0, a));
  parts[3].content = kRels;
  parts.push_back({"xl/styles.xml", piece(a + 1, b), false});
  parts.push_back({"xl/sharedStrings.xml", piece(b + 1, xml.size()), false});
  for (PackagePart& p : parts) p.deflate = false;
  return kq::xlsx::testing::BuildPackage(parts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) bytes = Wrapped(bytes);
  try {
    auto book = kq::xlsx::ReadWorkbook({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    // What was read must also be writable, or refused as the format's limit.
    try {
      kq::xlsx::WriteWorkbook(*book);
    } catch (const kq::RuntimeError& e) {
      if (e.number() != 1004) __builtin_trap();
    }
  } catch (const kq::xlsx::FormatError&) {
  } catch (const kq::RuntimeError& e) {
    if (e.number() != 1004) __builtin_trap();
  }
  return 0;
}

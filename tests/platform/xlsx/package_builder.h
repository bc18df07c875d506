#pragma once
// Hand-made packages for the reader's tests: parts as given, stored or deflated, with
// sizes that can be made to lie.
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kq::xlsx::testing {

struct PackagePart {
  std::string name;
  std::string content;
  bool deflate = true;
  std::optional<uint32_t> declaredSize = std::nullopt;  // what the directory claims, when not the truth
  std::optional<uint32_t> declaredCrc = std::nullopt;
  size_t repeat = 1;  // the content stands this many times over, deflated as a stream
};

inline std::string Deflated(const std::string& in, size_t repeat = 1) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out;
  char buffer[1 << 16];
  for (size_t i = 0; i < repeat; ++i) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    const int flush = i + 1 == repeat ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  }
  deflateEnd(&z);
  return out;
}

inline std::string BuildPackage(const std::vector<PackagePart>& parts) {
  auto u16 = [](std::string& o, uint16_t v) { o.push_back(char(v & 0xFF)); o.push_back(char(v >> 8)); };
  auto u32 = [](std::string& o, uint32_t v) { for (int i = 0; i < 4; ++i) o.push_back(char((v >> (8 * i)) & 0xFF)); };
  std::string out, directory;
  for (const PackagePart& p : parts) {
    std::string data = p.deflate ? Deflated(p.content, p.repeat) : p.content;
    if (!p.deflate)
      for (size_t i = 1; i < p.repeat; ++i) data += p.content;
    uint32_t crc = 0;
    for (size_t i = 0; i < p.repeat; ++i)
      crc = uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(p.content.data()), uInt(p.content.size())));
    crc = p.declaredCrc.value_or(crc);
    const uint32_t size = p.declaredSize.value_or(uint32_t(p.content.size() * p.repeat));
    const uint32_t offset = uint32_t(out.size());
    auto header = [&](std::string& o, bool central) {
      u32(o, central ? 0x02014B50 : 0x04034B50);
      if (central) u16(o, 20);
      u16(o, 20);
      u16(o, 0);
      u16(o, p.deflate ? 8 : 0);
      u16(o, 0);
      u16(o, 33);
      u32(o, crc);
      u32(o, uint32_t(data.size()));
      u32(o, size);
      u16(o, uint16_t(p.name.size()));
      u16(o, 0);
      if (central) {
        u16(o, 0);
        u16(o, 0);
        u16(o, 0);
        u32(o, 0);
        u32(o, offset);
      }
      o += p.name;
    };
    header(out, false);
    out += data;
    header(directory, true);
  }
  const uint32_t at = uint32_t(out.size());
  out += directory;
  u32(out, 0x06054B50);
  u16(out, 0);
  u16(out, 0);
  u16(out, uint16_t(parts.size()));
  u16(out, uint16_t(parts.size()));
  u32(out, uint32_t(directory.size()));
  u32(out, at);
  u16(out, 0);
  return out;
}

inline const char* kContentTypes =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
inline const char* kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
inline const char* kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";
inline const char* kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";

// A one-sheet package without styles or shared strings around `sheetXml`, the whole
// worksheet part.
inline std::vector<PackagePart> MinimalParts(const std::string& sheetXml) {
  return {{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kRootRels}, {"xl/workbook.xml", kWorkbook},
          {"xl/_rels/workbook.xml.rels", kWorkbookRels}, {"xl/worksheets/sheet1.xml", sheetXml}};
}

inline std::string SheetXml(const std::string& sheetData) {
  return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
         sheetData + "</sheetData></worksheet>";
}

}  // namespace kq::xlsx::testing

#pragma once
// HLINK (0x01B8): range (rows, columns, 0-based, 2 bytes each), the StdLink CLSID, stream
// version 2, flags (0x01 moniker, 0x02 absolute, 0x08 location, 0x10 display name, 0x14 both
// display-name bits, 0x20 GUID, 0x40 time, 0x80 frame, 0x100 moniker as a string), then
// each part its flag announces: display name, frame, moniker, location, GUID (16), time (8).
// Strings are a character count (with the NUL) and UTF-16 with the NUL. A URL moniker is its
// CLSID, a byte length and the UTF-16 URL; a file moniker its CLSID, the count of "..\"
// steps up, the ANSI path, 24 fixed bytes and the UTF-16 path.
// HLINKTOOLTIP (0x0800): 0x0800, the same range, the UTF-16 tooltip with its NUL.
#include <cstdint>
#include <vector>

#include "platform/workbook/hyperlink.h"
#include "platform/xls/byte_order.h"

namespace kq::xls {

// Throws FormatError for damage or a moniker of another kind than URL or file.
workbook::Hyperlink ReadHyperlink(ByteReader& in);
// The tooltip of an HLINKTOOLTIP record.
std::string ReadHyperlinkTooltip(ByteReader& in);

std::vector<uint8_t> EncodeHyperlink(const workbook::Hyperlink& link);
std::vector<uint8_t> EncodeHyperlinkTooltip(const workbook::Hyperlink& link);

}  // namespace kq::xls

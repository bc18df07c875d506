#pragma once
// The children of a <font> and of a run's <rPr>: the same properties, unordered, whatever
// the writer left out keeping the default.
#include <string_view>

#include "platform/workbook/cell_style.h"
#include "platform/xlsx/colours.h"
#include "platform/xlsx/xml_reader.h"

namespace kq::xlsx {

// Applies the element `local` to `font` (its colour to `colour`); false for another element.
bool ReadFontProperty(std::string_view local, const XmlAttributes& a, workbook::Font& font, XmlColour& colour);

// A font as readers assume it where a file names none: Calibri 11.
workbook::Font PackageDefaultFont();

}  // namespace kq::xlsx

#pragma once
#include <optional>
#include <string>
#include <vector>

#include "export/export_request.h"
#include "tallysheet/summary_layout.h"

namespace kq::excel {
class Worksheet;
}

namespace kq::tallysheet {

// The scan of a summary template sheet, in its steps. The engine runs them all through
// ScanSummaryTemplate; a template checker runs them one by one, without boxes.

// The column and row end marks and the base-point mark (the last one above the row end mark
// counts; every one is emptied), recording every width and height met on the way.
void FindSummaryMarks(excel::Worksheet& sheet, SummaryLayout& layout);

// The texts of the boxes that refuse a layout for its missing marks, in the order they are
// shown: row end mark, column end mark, base-point mark. Empty when the marks are there.
std::vector<std::string> MissingMarkTexts(const SummaryLayout& layout);

// Placeholders, the title, sum cells and the column list, from the marks found. Captions
// resolve through LookupField on the request's report table; the title is formed from its
// year, month and title. Data-area placeholders are emptied.
void ScanSummaryPlaceholders(excel::Worksheet& sheet, const common::ExportRequest& request,
                             SummaryLayout& layout);

// The no-field box's text (strings 1033 and 1034).
std::string NoFieldText();

// The whole scan with its boxes (OK, title 101). nullopt when missing marks stop the export;
// a layout without fields is returned after its box, and its query will fail.
std::optional<SummaryLayout> ScanSummaryTemplate(excel::Worksheet& sheet,
                                                 const common::ExportRequest& request);

}  // namespace kq::tallysheet

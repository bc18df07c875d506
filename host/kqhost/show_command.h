#pragma once
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "host/kqhost/program.h"

#include "platform/excel/application.h"
#include "platform/excel/workbook.h"
#include "platform/ui/toolkit.h"

namespace kq::host {

// kqhost show DIR monthsheet|tallysheet user=U title=T table=TBL [date=D] [lang=N]
//             [--gui] [--snapshot FILE.png]
// Opens the plug-in's dialog on the desktop with the Qt toolkit and runs it until it is
// closed; each workbook an export hands over is offered to the person (OfferWorkbook).
// Without a display (and without --gui, which uses Qt's offscreen platform) it says how to
// run a script instead and returns 2. `args` start after "show".
int ShowCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Asks what to do with a workbook in the person's hands until they close the box or save it:
// save it into the folder they chose before (asked for the first time), save it where they
// choose, open it with the desktop's program (xdg-open, when there is one) or preview it.
// The folder is kept in `settingsFile` ([kqhost] SaveFolder); the export's own output folder,
// which the next export of the report clears, is refused.
void OfferWorkbook(excel::Workbook book, ui::Toolkit& toolkit, const std::filesystem::path& settingsFile);

// The workbook as LibreOffice prints it (headless, to PDF), its pages shown by the toolkit;
// returns when the preview is closed. Without LibreOffice it says so and returns.
void PreviewWorkbook(const excel::Workbook& book, ui::Toolkit& toolkit);

}  // namespace kq::host

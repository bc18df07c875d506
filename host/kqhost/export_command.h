#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace kq::host {

// Exit statuses of kqhost export.
inline constexpr int kExportSaved = 0;
inline constexpr int kExportNone = 1;      // the export made no report; --out is left alone
inline constexpr int kExportUsage = 2;     // the command line, or a value the dialog refuses
inline constexpr int kExportUnusable = 3;  // the installation or its database cannot be used

// kqhost export DIR monthsheet|tallysheet [--title TITLE] [--table TABLE] [--user USER]
//   [--month YYYY-MM | --from YYYY-MM-DD --to YYYY-MM-DD] [--node NODE] [--employee ID]...
//   [--wagetype NAME] [--caption TEXT] [--out FOLDER] [--pdf]
// One report without a script: the dialog driven through the steps a script takes, the
// report saved (with --pdf its report sheet printed beside it), then copied into --out.
// `out` receives the path of each file written, one a line; `err` the dialog's status texts,
// boxes and every failure. `args` start after "export".
int ExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage lines of export, as --help prints them.
extern const char* const kExportUsageText;

}  // namespace kq::host

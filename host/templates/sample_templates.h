#pragma once
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace kq::host {

// One template the demo installation starts with: its file name in Model/ and the report
// it serves (the title the host opens it with, and the table).
struct SampleTemplate {
  std::string fileName;  // e.g. "考勤月报表.xls"
  std::string title;
  std::string table;
};

// The monthly report on AttenResult, the attendance summary on AttenSum and the wage detail
// on WageDetail, in the Simplified edition's mark words, with captions of the demo
// database's field dictionary.
const std::vector<SampleTemplate>& SampleTemplates();

// Writes each sample template into `modelFolder` unless a file of that name is there (a
// user's own template is never replaced). Tells `log` what it did. Raises the workbook
// layer's errors.
void WriteSampleTemplates(const std::filesystem::path& modelFolder, std::ostream& log);

}  // namespace kq::host

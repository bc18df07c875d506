#pragma once
// The template checker: runs a dialect's scan, as an export runs it, on a template that is
// opened but never saved, and says what the scan found and what would stop, fail or spoil an
// export.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/edition.h"

namespace kq::host {

enum class TemplateDialect { Monthly, Summary };

struct CheckOptions {
  TemplateDialect dialect = TemplateDialect::Monthly;
  std::string templatePath;
  std::string databasePath;  // a host database, opened read-only; as shown when the next is set
  std::string connectionString;  // when set, the database's connection instead of databasePath
  std::string table;         // the report table; empty for the dialect's usual one
  std::optional<ui::Edition> edition;
  int sampleYear = 0;  // the period of the sample query; 0 for the current month
  int sampleMonth = 0;
};

// A mistake in the template, at `cell` ("B5", "A1:A255", or "query").
struct TemplateProblem {
  std::string cell;
  std::string text;
};

struct CheckReport {
  std::vector<std::string> findings;  // what the scan read, one line each
  std::vector<TemplateProblem> problems;
};

// The report table a dialect is checked against when none is given.
std::string DefaultReportTable(TemplateDialect dialect);

// Raises RuntimeError with the reader's or the database's message when the template or the
// database cannot be opened; every other failure becomes a problem of the report.
CheckReport CheckTemplate(const CheckOptions& options);

void PrintReport(const CheckReport& report, std::ostream& out);

}  // namespace kq::host

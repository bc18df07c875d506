// kqcheck: checks a report template before a run, with the scan the export runs.
#include <filesystem>
#include <iostream>
#include <string>

#include "host/kqcheck/template_check.h"
#include "host/kqhost/installation.h"
#include "platform/basic/runtime_error.h"

namespace {

constexpr const char* kUsage =
    "usage: kqcheck monthsheet|tallysheet TEMPLATE.xls [--db DB] [--table TABLE]\n"
    "               [--edition simplified|traditional] [--month YYYY-MM]\n"
    "exit status: 0 no problem, 1 problems found, 2 the file or the database cannot be read\n";

// system/host.db of the installation run from: the current folder's, else the one beside
// the program's bin folder.
std::string DefaultDatabase() {
  namespace fs = std::filesystem;
  // The order decides: a database under the current folder wins over the one belonging to the
  // program.
  for (const fs::path& candidate : {fs::path("system/host.db"),
                                    kq::host::ProgramFolder() / ".." / "system" / "host.db"})
    if (fs::is_regular_file(candidate)) return candidate.string();
  // Empty means not found; main turns that into a usage error.
  return {};
}

// Returns the exit status, so that main can leave with `return Usage(...)`. A wrong command line
// shares status 2 with an unreadable file.
int Usage(const std::string& why) {
  std::cerr << "kqcheck: " << why << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kq::host;
  if (argc < 3) return Usage("a dialect and a template are needed");
  CheckOptions options;
  const std::string dialect = argv[1];
  if (dialect == "monthsheet")
    options.dialect = TemplateDialect::Monthly;
  else if (dialect == "tallysheet")
    options.dialect = TemplateDialect::Summary;
  else
    return Usage("unknown dialect " + dialect);
  options.templatePath = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string flag = argv[i];
    // Each option takes a value, so this is tested before the name: an unknown option at the very
    // end is reported as lacking a value.
    if (i + 1 >= argc) return Usage(flag + " needs a value");
    const std::string value = argv[++i];
    if (flag == "--db") {
      options.databasePath = value;
    } else if (flag == "--table") {
      options.table = value;
    } else if (flag == "--edition") {
      if (value == "simplified")
        options.edition = kq::ui::Edition::Simplified;
      else if (value == "traditional")
        options.edition = kq::ui::Edition::Traditional;
      else
        return Usage("unknown edition " + value);
    } else if (flag == "--month") {
      // 2024-05 passes and splits into year 2024 and month 5. 2024-13 has the right shape too and
      // is turned down by the range test below.
      if (value.size() != 7 || value[4] != '-' ||
          value.find_first_not_of("0123456789-") != std::string::npos)
        return Usage("--month takes YYYY-MM");
      options.sampleYear = std::stoi(value.substr(0, 4));
      options.sampleMonth = std::stoi(value.substr(5, 2));
      if (options.sampleMonth < 1 || options.sampleMonth > 12 || options.sampleYear < 1900)
        return Usage("--month takes YYYY-MM");
    } else {
      return Usage("unknown option " + flag);
    }
  }
  // Looked up only after all options are read, so a path given with --db avoids the search.
  if (options.databasePath.empty()) options.databasePath = DefaultDatabase();
  if (options.databasePath.empty())
    return Usage("no database: give --db, or run from an installation (system/host.db)");

  try {
    const CheckReport report = CheckTemplate(options);
    PrintReport(report, std::cout);
    return report.problems.empty() ? 0 : 1;
  } catch (const kq::RuntimeError& e) {
    // Runtime errors are caught ahead of the general case to keep their number in the message.
    std::cerr << "kqcheck: " << e.number() << ": " << e.description() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "kqcheck: " << e.what() << "\n";
  }
  // Reached only after an exception; a finished check has already returned 0 or 1.
  return 2;
}

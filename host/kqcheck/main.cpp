// kqcheck: checks a report template before a run, with the scan the export runs.
#include <filesystem>
#include <iostream>
#include <string>

#include "host/kqcheck/captions.h"
#include "host/kqcheck/template_check.h"
#include "host/kqhost/installation.h"
#include "host/text/connection_record.h"
#include "platform/ado/connection.h"
#include "platform/basic/runtime_error.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: kqcheck monthsheet|tallysheet TEMPLATE.xls|TEMPLATE.xlsx [--db DB] [--table TABLE]\n"
    "               [--edition simplified|traditional] [--month YYYY-MM]\n"
    "       kqcheck --captions TABLE [--db DB]\n"
    "       kqcheck --help\n";

constexpr const char* kHelp =
    "\n"
    "Checks a template with the scan an export runs, and prints what it finds and every\n"
    "problem with its cell.\n"
    "  --db DB             the host's SQLite database; without it, the database of the\n"
    "                      installation run from (the current folder's system/, else the one\n"
    "                      beside the program's bin folder): the server recorded in\n"
    "                      system/connection, or system/host.db\n"
    "  --table TABLE       the report table (AttenResult for monthsheet, AttenSum for tallysheet)\n"
    "  --edition E         the string tables' edition: simplified or traditional\n"
    "  --month YYYY-MM     the month of the sample query (the current one)\n"
    "  --captions TABLE    lists the captions a template may use for TABLE: field, caption, type\n"
    "exit status: 0 no problem (or the captions listed), 1 problems found (or a table without\n"
    "captions), 2 the file or the database cannot be read, or usage\n";

// What is opened and what is printed are kept apart: messages name the database by shown, not by
// its connection string. With --db, shown is the path as it was typed.
struct Database {
  std::string connectionString;
  std::string shown;
};

// The database of the installation run from: the current folder's, else the one beside the
// program's bin folder; a recorded server before system/host.db.
std::optional<Database> InstallationDatabase() {
  const fs::path here = fs::current_path();
  // The first root with either a connection record or a database file wins, and the other is not
  // looked at. Folding away the ".." turns P/bin/.. into P/.
  for (const fs::path& root : {here, (kq::host::ProgramFolder() / "..").lexically_normal()}) {
    const kq::host::Installation installation{root};
    // With an error code the two tests below return false instead of throwing, so a folder that
    // cannot be read counts as one without a database.
    std::error_code ec;
    if (!fs::exists(kq::host::ConnectionRecordPath(installation.System()), ec) &&
        !fs::is_regular_file(installation.Database(), ec))
      continue;
    const std::string connection = kq::host::HostConnectionString(installation);
    return Database{connection, kq::host::ShownConnectionString(connection)};
  }
  return std::nullopt;
}

// Hands back the exit status, so that a caller can print the reason and stop in one return
// statement.
int Usage(const std::string& why) {
  std::cerr << "kqcheck: " << why << "\n" << kUsage;
  return 2;
}

// A table without captions is answered on cerr with status 1, so standard output holds nothing but
// the tab-separated list, its header line first.
int ListCaptions(const std::string& table, const Database& db) {
  kq::Ref<kq::ado::Connection> connection = kq::ado::Connection::Create();
  connection->Open(db.connectionString, /*readOnly=*/true);
  const auto captions = kq::host::TableCaptions(*connection, table);
  connection->Close();
  if (captions.empty()) {
    std::cerr << "kqcheck: the field dictionary (TableInfo) of " << db.shown << " has no captions for the table "
              << table << "\n";
    return 1;
  }
  std::cout << "field\tcaption\ttype\n";
  for (const auto& c : captions) std::cout << c.field << "\t" << c.caption << "\t" << c.type << "\n";
  return 0;
}

// Parses the command line, settles which database to use, then lists captions or checks a
// template. Failures of the database or the workbook are not handled here: they leave as
// exceptions, which main turns into status 2.
int Main(int argc, char** argv) {
  using namespace kq::host;
  if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  std::optional<std::string> captionsOf;
  CheckOptions options;
  // Both forms take their fixed arguments from argv[1] and argv[2], so the options begin at 3.
  int first = 3;
  if (argc >= 2 && std::string(argv[1]) == "--captions") {
    if (argc < 3) return Usage("--captions needs a table");
    captionsOf = argv[2];
  } else {
    if (argc < 3) return Usage("a dialect and a template are needed");
    const std::string dialect = argv[1];
    if (dialect == "monthsheet")
      options.dialect = TemplateDialect::Monthly;
    else if (dialect == "tallysheet")
      options.dialect = TemplateDialect::Summary;
    else
      return Usage("unknown dialect " + dialect);
    options.templatePath = argv[2];
  }
  // Options come in pairs, and i steps over the value too: in "--db a.db --month 2024-03" the
  // flags stand at 3 and 5. A repeated option keeps its last value.
  for (int i = first; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return Usage(flag + " needs a value");
    const std::string value = argv[++i];
    // Tested before captionsOf, because this is the one option that both forms take.
    if (flag == "--db") {
      options.databasePath = value;
    } else if (captionsOf) {
      return Usage("--captions takes --db only, not " + flag);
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
      if (value.size() != 7 || value[4] != '-' ||
          value.find_first_not_of("0123456789-") != std::string::npos)
        return Usage("--month takes YYYY-MM");
      // 2024-03 gives the year 2024 and the month 3; 2024-13 passes the tests on its form and is
      // refused by the range test below.
      options.sampleYear = std::stoi(value.substr(0, 4));
      options.sampleMonth = std::stoi(value.substr(5, 2));
      if (options.sampleMonth < 1 || options.sampleMonth > 12 || options.sampleYear < 1900)
        return Usage("--month takes YYYY-MM");
    } else {
      return Usage("unknown option " + flag);
    }
  }
  Database db;
  // An explicit --db wins even inside an installation, which is searched for only without it.
  if (!options.databasePath.empty()) {
    db = {"Provider=SQLite;Data Source=" + options.databasePath, options.databasePath};
  } else if (auto found = InstallationDatabase()) {
    db = *found;
  } else {
    return Usage("no database: give --db, or run from an installation (system/host.db or system/connection)");
  }
  if (captionsOf) return ListCaptions(*captionsOf, db);
  // From here on databasePath is just the name used in messages, since CheckTemplate opens
  // connectionString when that is not empty. The overwrite has to come after the test for --db
  // above, which reads the same field.
  options.databasePath = db.shown;
  options.connectionString = db.connectionString;
  const CheckReport report = CheckTemplate(options);
  PrintReport(report, std::cout);
  return report.problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const kq::RuntimeError& e) {
    // The more specific type is caught first, or its number would not be printed.
    std::cerr << "kqcheck: " << e.number() << ": " << e.description() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "kqcheck: " << e.what() << "\n";
  }
  // Reached from the handlers alone, which keeps a check that could not run apart from one that
  // found problems (1).
  return 2;
}

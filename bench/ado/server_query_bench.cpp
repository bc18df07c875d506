// The monthly query of the monthly report (every punch and hour column of the sample
// template, employees in an in-list, a date range) on the generated demo data, over a
// private MariaDB server's Unix socket and on the SQLite file, with the same rows read back
// by name as the fill reads them.
//   bench_ado_server_query [employees] [repeats]   (defaults 1000 and 7)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/db/demo_generator.h"
#include "platform/ado/connection.h"
#include "platform/ado/sql_literal.h"
#include "tests/platform/ado/mariadb_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Builds the command text both databases receive. Aliases start at C2, so OnDuty1 is C2, WorkHours
// (i = 6) is C8 and LeaveHours is C13; Measure reads C2 and C8 by these names, so moving a column
// changes what it sums.
std::string MonthlyQuery(int employees) {
  static const char* columns[] = {"OnDuty1", "OffDuty1",   "OnDuty2",      "OffDuty2",
                                  "OnDuty3", "OffDuty3",   "WorkHours",    "LateMinutes",
                                  "EarlyMinutes", "OTHours", "AbsentHours", "LeaveHours"};
  std::string q = "select WkDate,EmpID";
  for (size_t i = 0; i < std::size(columns); ++i)
    q += std::string(",[") + columns[i] + "]  AS C" + std::to_string(i + 2);
  // The list opens with an empty literal, so that every employee number can be appended with a
  // comma in front and no first-item case is needed.
  q += ",HoliOTName  from AttenResult where  EmpID in (''";
  for (int e = 1; e <= employees; ++e) {
    char id[16];
    // Numbers are padded to four digits, 7 becoming 0007; main's limit of 9999 keeps them all at
    // that length.
    std::snprintf(id, sizeof id, "%04d", e);
    q += "," + kq::ado::QuoteLiteral(id);
  }
  // The fixed order matters beyond the report: floating-point sums depend on the order of adding,
  // and main compares the two checksums exactly.
  return q + ")  AND (WkDate between '2024-01-01' and '2024-01-31') ORDER BY EmpID, WkDate";
}

struct Figures {
  int rows = 0;
  double best = 0, median = 0;
  double checksum = 0;  // keeps the reads from being optimised away
};

// Runs the query `repeats` times over one connection, which is opened outside the timing. Each
// time covers executing, counting and reading back the rows. The checksum adds up over all runs,
// while rows keeps the count of the last one. `repeats` must be at least 1, or there is no time to
// pick from.
Figures Measure(const std::string& connectionString, const std::string& query, int repeats) {
  auto cn = kq::ado::Connection::Create();
  cn->Open(connectionString, true);
  std::vector<double> times;
  Figures f;
  for (int r = 0; r < repeats; ++r) {
    const auto start = Clock::now();
    auto rs = cn->Execute(query);
    f.rows = rs->RecordCount();
    for (; !rs->Eof(); rs->MoveNext()) {
      // The query selects WkDate, while the name here is in lower case, so this read relies on a
      // lookup that ignores case.
      f.checksum += rs->Fields("wkdate").ToDouble();
      // A NULL hour value counts as 0 instead of being converted. The punch in C2 adds 1 when
      // present, so the checksum notices a missing punch but not a different time.
      f.checksum += rs->Fields("C8").IsNull() ? 0 : rs->Fields("C8").ToDouble();
      f.checksum += rs->Fields("C2").IsNull() ? 0 : 1;
    }
    // The time is taken while rs still exists, so releasing the recordset is not part of it.
    times.push_back(Millis(start));
  }
  std::sort(times.begin(), times.end());
  f.best = times.front();
  // With 7 runs this is index 3, the true middle; with an even number it is the upper of the two
  // middle times, index 4 of 8.
  f.median = times[times.size() / 2];
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int employees = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 7;
  if (employees < 1 || employees > 9999 || repeats < 1) {
    std::fprintf(stderr, "usage: bench_ado_server_query [employees 1-9999] [repeats]\n");
    return 2;
  }
  // A machine that cannot run the server prints the reason and ends with 0, so a skipped benchmark
  // does not count as a failure.
  if (auto reason = kq::testing::MariaDbServer::Unavailable()) {
    std::printf("server query: skipped, %s\n", reason->c_str());
    return 0;
  }
  try {
    // Declared inside the try block, so the server object is destroyed on the normal way out and
    // also when a later step throws, before the handler prints.
    kq::testing::MariaDbServer server;
    server.Admin("CREATE DATABASE kqbench");
    const std::string serverCs = server.ConnectionString("kqbench", "root", "");
    // The year 2024 and month 1 have to agree with the January range written into MonthlyQuery, or
    // the query would find no demo days.
    const kq::host::DemoOptions options{1, employees, 2024, 1};

    // The SQLite file is placed in the server's own folder, so the benchmark makes no folder of
    // its own.
    const auto file = server.folder() / "host.db";
    auto start = Clock::now();
    kq::host::GenerateDemoDatabase(file.string(), options);
    const double sqliteWrite = Millis(start);
    start = Clock::now();
    kq::host::WriteDemoToServer(serverCs, options);
    const double serverWrite = Millis(start);

    const std::string query = MonthlyQuery(employees);
    const Figures lite = Measure("Provider=SQLite;Data Source=" + file.string(), query, repeats);
    const Figures maria = Measure(serverCs, query, repeats);
    std::printf("monthly query, %d employees x 31 days, %d runs, %zu bytes of command text\n",
                employees, repeats, query.size());
    std::printf("  %-22s %8s %12s %12s %14s\n", "", "rows", "best ms", "median ms",
                "demo write ms");
    std::printf("  %-22s %8d %12.1f %12.1f %14.0f\n", "SQLite file", lite.rows, lite.best,
                lite.median, sqliteWrite);
    std::printf("  %-22s %8d %12.1f %12.1f %14.0f\n", "MariaDB, Unix socket", maria.rows,
                maria.best, maria.median, serverWrite);
    // Comparing doubles for equality works here because both sides add the same values in the same
    // order and the same number of times. A difference therefore means different data, and the
    // timings would not be comparable.
    if (lite.rows != maria.rows || lite.checksum != maria.checksum) {
      std::fprintf(stderr, "the two databases answered differently (%d/%d rows)\n", lite.rows,
                   maria.rows);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "server query: %s\n", e.what());
    return 1;
  }
  return 0;
}

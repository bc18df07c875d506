// The database side of a monthly export alone: the main query for 1000 employees over 31
// days, then the make-up lookup of every weekend day of each employee (the days a generated
// month leaves without punches), as the engine sends them through the Connection: alone,
// and inside one read snapshot as the engine holds it. Best of five runs.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../excel/bench_support.h"
#include "host/db/demo_generator.h"
#include "monthsheet/monthly_query.h"
#include "platform/ado/connection.h"
#include "platform/ado/read_snapshot.h"
#include "platform/ado/recordset.h"

using namespace kq;

int main() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kq_bench_queries_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string db = (dir / "host.db").string();
  host::DemoOptions options;
  options.employeeCount = 1000;
  options.year = 2024;
  options.month = 5;
  host::GenerateDemoDatabase(db, options);

  Ref<ado::Connection> cn = ado::Connection::Create();
  cn->Open("Provider=SQLite;Data Source=" + db, true);
  std::vector<std::string> ids;
  Ref<ado::Recordset> all = cn->Execute("SELECT EmpID FROM Persinfo ORDER BY EmpID");
  for (; !all->Eof(); all->MoveNext()) ids.push_back(all->Fields(0).ToString());
  const Date begin = Date::FromYmd(2024, 5, 1), end = Date::FromYmd(2024, 5, 31);
  const std::string query = monthsheet::MonthlyQueryText(
      "EmpID,OnDuty1,OffDuty1,OnDuty2,OffDuty2,OnDuty3,OffDuty3,WorkHours,LateMinutes,"
      "EarlyMinutes,OTHours,AbsentHours,LeaveHours",
      "AttenResult", ids, begin, end, "'");

  int lookups = 0, found = 0;
  auto lookUpEveryWeekend = [&] {
    lookups = found = 0;
    for (const std::string& id : ids)
      for (Date day = begin; day <= end; day = day.AddDays(1)) {
        if (day.Weekday() != 1 && day.Weekday() != 7) continue;
        ++lookups;
        if (monthsheet::FindMakeUpDay(*cn, id, day, "'")) ++found;
      }
  };
  double bestMain = 1e9, bestMakeUp = 1e9, bestInSnapshot = 1e9;
  int rows = 0;
  for (int run = 0; run < 5; ++run) {
    bench::Stopwatch main;
    Ref<ado::Recordset> result = cn->Execute(query);
    rows = result->RecordCount();
    bestMain = std::min(bestMain, main.Seconds());

    bench::Stopwatch makeUp;
    lookUpEveryWeekend();
    bestMakeUp = std::min(bestMakeUp, makeUp.Seconds());

    bench::Stopwatch inSnapshot;
    {
      const ado::ReadSnapshot snapshot(*cn);
      lookUpEveryWeekend();
    }
    bestInSnapshot = std::min(bestInSnapshot, inSnapshot.Seconds());
  }
  std::printf("monthly main query, %d rows: %.3f s best of 5\n", rows, bestMain);
  std::printf("make-up lookups, %d queries (%d found): %.3f s best of 5, %.1f us each; "
              "in a read snapshot %.3f s, %.1f us each\n",
              lookups, found, bestMakeUp, bestMakeUp * 1e6 / lookups, bestInSnapshot,
              bestInSnapshot * 1e6 / lookups);
  std::filesystem::remove_all(dir);
  return rows == 31000 ? 0 : 1;
}

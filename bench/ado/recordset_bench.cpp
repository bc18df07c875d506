// Time and heap of materialising one large result: a table of 20 columns shaped like the
// daily attendance results (texts, dates, reals, integers, NULLs), read back by name.
//   bench_ado_recordset [rows]   (default 100000)
#include <malloc.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ado/connection.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator replaces malloc's, whose statistics then stay at zero.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
size_t HeapInUse() { return __sanitizer_get_current_allocated_bytes(); }
#else
size_t HeapInUse() {
  // mallinfo2 counts blocks carved from the heap in uordblks and blocks mapped on their own in
  // hblkhd. A large result can hold both kinds, so leaving either out would under-report it.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
#endif

// Serves one-shot calls, which end in SQLITE_OK, and sqlite3_step, which ends an INSERT with
// SQLITE_DONE. Anything else prints the connection's message and ends the process, so MakeTable
// needs no error path.
void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// 20 columns: EmpID, WkDate, HoliOTName, 3 more texts, 10 reals, 4 integers.
void MakeTable(const std::string& path, int rows) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db), db);
  std::string create = "CREATE TABLE Days (EmpID TEXT, WkDate DATE, HoliOTName TEXT";
  for (int i = 0; i < 3; ++i) create += ", T" + std::to_string(i) + " TEXT";
  for (int i = 0; i < 10; ++i) create += ", R" + std::to_string(i) + " REAL";
  for (int i = 0; i < 4; ++i) create += ", I" + std::to_string(i) + " INTEGER";
  create += ")";
  Check(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), db);
  // One transaction spans all the inserts; without it SQLite would commit every row separately and
  // filling the table would dominate the run.
  Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  std::string insert = "INSERT INTO Days VALUES (?";
  // The text already holds the first placeholder, so the loop adds 19 to reach the 20 columns.
  for (int i = 1; i < 20; ++i) insert += ",?";
  insert += ")";
  sqlite3_stmt* s = nullptr;
  Check(sqlite3_prepare_v2(db, insert.c_str(), -1, &s, nullptr), db);
  for (int r = 0; r < rows; ++r) {
    char emp[16], day[16];
    // Each employee number covers 31 consecutive rows, one for each day of May: row 64 becomes
    // employee 000002 on 2024-05-03.
    std::snprintf(emp, sizeof emp, "%06d", r / 31);
    std::snprintf(day, sizeof day, "2024-05-%02d", r % 31 + 1);
    // emp and day are overwritten on the next pass, so SQLITE_TRANSIENT makes SQLite take its own
    // copy. The literals below live for the whole program and can be bound as SQLITE_STATIC.
    sqlite3_bind_text(s, 1, emp, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, day, -1, SQLITE_TRANSIENT);
    // Only the first day of each employee has a holiday name; the other 30 rows store NULL, so the
    // result mixes text and NULL in one column.
    if (r % 31 == 0)
      sqlite3_bind_text(s, 3, "劳动节", -1, SQLITE_STATIC);
    else
      sqlite3_bind_null(s, 3);
    sqlite3_bind_text(s, 4, "08:01", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 5, "17:32", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 6, "正常", -1, SQLITE_STATIC);
    // Reals run from 0 to 4 in steps of a half, which a double holds exactly: row 10 with i = 3
    // gives 13 % 9 * 0.5 = 2.0.
    for (int i = 0; i < 10; ++i) sqlite3_bind_double(s, 7 + i, (r + i) % 9 * 0.5);
    for (int i = 0; i < 4; ++i) sqlite3_bind_int(s, 17 + i, (r * (i + 1)) % 480);
    Check(sqlite3_step(s), db);
    // A stepped statement must be reset before it can be bound again. Reset keeps the old
    // bindings, but every pass binds all 20 parameters anew.
    sqlite3_reset(s);
  }
  // The statement has to go before sqlite3_close, which refuses to close a connection that still
  // has one.
  sqlite3_finalize(s);
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string folder =
      (std::filesystem::temp_directory_path() / "bench_ado_recordset_XXXXXX").string();
  // mkdtemp replaces the six X characters inside the string itself, so folder holds the real name
  // afterwards and must be a writable buffer.
  if (!mkdtemp(folder.data())) return 1;
  const std::string path = folder + "/bench.db";
  MakeTable(path, rows);

  auto cn = kq::ado::Connection::Create();
  cn->Open("Provider=SQLite;Data Source=" + path, true);

  // Read after the connection is open, so that the difference covers what Execute leaves allocated
  // while rs is alive and not the connection itself.
  const size_t heapBefore = HeapInUse();
  const auto started = Clock::now();
  kq::Ref<kq::ado::Recordset> rs = cn->Execute("SELECT * FROM Days ORDER BY EmpID, WkDate");
  const double executeSeconds = Seconds(started);
  // Both readings are unsigned; converting them first lets a shrunken heap show as a negative
  // number instead of wrapping round.
  const double heapHeld =
      static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore);

  // The names are collected before the clock starts, so the walk measures lookups by name and not
  // the building of the strings.
  std::vector<std::string> names;
  for (int32_t i = 0; i < rs->FieldCount(); ++i) names.push_back(rs->FieldName(i));
  const auto walkStarted = Clock::now();
  double checksum = 0;
  for (; !rs->Eof(); rs->MoveNext())
    for (const std::string& name : names) {
      // Texts and NULLs are fetched too, so their lookup is timed, but they add nothing to the
      // checksum. Printing the sum keeps the reads in use and gives runs with the same row count a
      // figure to compare.
      const kq::Variant v = rs->Fields(name);
      if (v.type() == kq::VarType::Double || v.type() == kq::VarType::Long ||
          v.type() == kq::VarType::Date)
        checksum += v.ToDouble();
    }
  const double walkSeconds = Seconds(walkStarted);

  const double values = static_cast<double>(rs->RecordCount()) * rs->FieldCount();
  std::printf("records                %d x %d fields\n", rs->RecordCount(), rs->FieldCount());
  std::printf("execute                %.3f s\n", executeSeconds);
  std::printf("heap held by the set   %.1f MB (%.1f bytes per value)\n", heapHeld / 1048576.0,
              heapHeld / values);
  std::printf("read every field       %.3f s (%.0f ns per field by name)\n", walkSeconds,
              walkSeconds * 1e9 / values);
  std::printf("checksum               %.1f\n", checksum);

  // The recordset is released first, then the connection closed, and only then is the folder with
  // the database file deleted.
  rs.reset();
  cn->Close();
  std::filesystem::remove_all(folder);
  return 0;
}

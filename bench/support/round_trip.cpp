// round_trip IN OUT: opens the workbook IN and saves it as OUT, at a fixed moment, so that the
// files of two builds can be compared byte for byte. A file that is refused gets its message
// on standard output and exit status 3.
#include <cstdio>

#include "platform/basic/clock.h"
#include "platform/basic/runtime_error.h"
#include "platform/xls/codec.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: round_trip IN OUT\n");
    return 2;
  }
  kq::SetClock(kq::Date::FromYmdHms(2024, 1, 31, 9, 30, 5));
  try {
    kq::xls::SaveWorkbook(*kq::xls::LoadWorkbook(argv[1]), argv[2]);
  } catch (const kq::RuntimeError& e) {
    std::printf("%d: %s\n", e.number(), e.description().c_str());
    return 3;
  }
  return 0;
}

// libFuzzer target: any bytes either read as a workbook or are refused with FormatError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/basic/runtime_error.h"
#include "platform/xls/format_error.h"
#include "platform/xls/workbook_reader.h"
#include "platform/xls/workbook_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto book = kq::xls::ReadWorkbook(std::span<const uint8_t>(data, size));
    // What was read must also be writable, or refused as the format's limit.
    try {
      kq::xls::WriteWorkbook(*book);
    } catch (const kq::RuntimeError& e) {
      if (e.number() != 1004) __builtin_trap();
    }
  } catch (const kq::xls::FormatError&) {
  } catch (const kq::RuntimeError& e) {
    if (e.number() != 1004) __builtin_trap();
  }
  return 0;
}

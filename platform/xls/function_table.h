#pragma once
// The built-in worksheet functions by their BIFF8 numbers.
#include <cstdint>
#include <string_view>

namespace kq::xls {

struct FunctionInfo {
  uint16_t index;
  const char* name;
  uint8_t minArgs;
  uint8_t maxArgs;       // equal to minArgs for a fixed count, written as tFunc
  char returnClass;      // 'V' value, 'R' reference
  const char* argClasses;  // one letter per argument ('V', 'R', 'A'); the last repeats
};

// nullptr when the name (upper case) or number is not a BIFF8 built-in.
const FunctionInfo* FindFunction(std::string_view upperName);
const FunctionInfo* FindFunction(uint16_t index);
// The class expected for argument `arg` (0-based).
char ArgumentClass(const FunctionInfo& info, size_t arg);

}  // namespace kq::xls

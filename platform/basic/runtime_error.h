#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/basic/api.h"

namespace kq {

// A failure with the original runtime's number and description, which message boxes show
// as "number:description"; what() is that text. Numbers of the standard cases are listed in ErrorNumber.
class KQ_API RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int32_t number, std::string description);
  // The runtime's own description for a standard number, e.g. 13 -> "Type mismatch".
  explicit RuntimeError(int32_t number);

  int32_t number() const { return number_; }
  const std::string& description() const { return description_; }

 private:
  int32_t number_;
  std::string description_;
};

namespace ErrorNumber {
inline constexpr int32_t kInvalidCall = 5;        // Invalid procedure call or argument
inline constexpr int32_t kOverflow = 6;           // Overflow
inline constexpr int32_t kOutOfMemory = 7;        // Out of memory
inline constexpr int32_t kSubscript = 9;          // Subscript out of range
inline constexpr int32_t kDivisionByZero = 11;    // Division by zero
inline constexpr int32_t kTypeMismatch = 13;      // Type mismatch
inline constexpr int32_t kFileNotFound = 53;      // File not found
inline constexpr int32_t kFileExists = 58;        // File already exists
inline constexpr int32_t kDiskFull = 61;          // Disk full
inline constexpr int32_t kPermissionDenied = 70;  // Permission denied
inline constexpr int32_t kPathFileAccess = 75;    // Path/File access error
inline constexpr int32_t kPathNotFound = 76;      // Path not found
inline constexpr int32_t kObjectNotSet = 91;      // Object variable or With block variable not set
inline constexpr int32_t kInvalidUseOfNull = 94;  // Invalid use of Null
inline constexpr int32_t kObjectRequired = 424;   // Object required
inline constexpr int32_t kCantCreateObject = 429; // ActiveX component can't create object
inline constexpr int32_t kNoSuchMember = 438;     // Object doesn't support this property or method
inline constexpr int32_t kArgumentNotOptional = 449;  // Argument not optional
inline constexpr int32_t kWrongArgumentCount = 450;   // Wrong number of arguments or invalid property assignment
inline constexpr int32_t kApplication = 1004;     // the spreadsheet application's failures
}  // namespace ErrorNumber

// The runtime's description of a standard error number; "Application-defined or
// object-defined error" for numbers it does not know.
KQ_API std::string StandardDescription(int32_t number);

}  // namespace kq

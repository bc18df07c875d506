/*
 * Builds the exceptions that carry a numbered runtime failure, and maps each known number to its
 * fixed English description. The constructor taking only a number looks its text up in
 * StandardDescription and delegates to the other one, which composes what() through WhatOf.
 */
#include "platform/basic/runtime_error.h"

#include <utility>

namespace kq {

namespace {
std::string WhatOf(int32_t number, const std::string& description) {
  return std::to_string(number) + ":" + description;
}
}  // namespace

// The base class is initialised before the members, so WhatOf still reads the full description
// before the last initialiser moves it away.
RuntimeError::RuntimeError(int32_t number, std::string description)
    : std::runtime_error(WhatOf(number, description)),
      number_(number),
      description_(std::move(description)) {}

// RuntimeError(13) ends with description() "Type mismatch" and what() "13:Type mismatch".
RuntimeError::RuntimeError(int32_t number) : RuntimeError(number, StandardDescription(number)) {}

std::string StandardDescription(int32_t number) {
  switch (number) {
    case ErrorNumber::kInvalidCall: return "Invalid procedure call or argument";
    case ErrorNumber::kOverflow: return "Overflow";
    case ErrorNumber::kOutOfMemory: return "Out of memory";
    case ErrorNumber::kSubscript: return "Subscript out of range";
    case ErrorNumber::kDivisionByZero: return "Division by zero";
    case ErrorNumber::kTypeMismatch: return "Type mismatch";
    case ErrorNumber::kFileNotFound: return "File not found";
    case ErrorNumber::kFileExists: return "File already exists";
    case ErrorNumber::kDiskFull: return "Disk full";
    case ErrorNumber::kPermissionDenied: return "Permission denied";
    case ErrorNumber::kPathFileAccess: return "Path/File access error";
    case ErrorNumber::kPathNotFound: return "Path not found";
    case ErrorNumber::kObjectNotSet: return "Object variable or With block variable not set";
    case ErrorNumber::kInvalidUseOfNull: return "Invalid use of Null";
    case ErrorNumber::kObjectRequired: return "Object required";
    case ErrorNumber::kCantCreateObject: return "ActiveX component can't create object";
    case ErrorNumber::kNoSuchMember: return "Object doesn't support this property or method";
    case ErrorNumber::kArgumentNotOptional: return "Argument not optional";
    case ErrorNumber::kWrongArgumentCount:
      return "Wrong number of arguments or invalid property assignment";
    // Numbers without a case of their own land here, kApplication (1004) among them, so a lookup
    // never fails for want of an entry.
    default: return "Application-defined or object-defined error";
  }
}

}  // namespace kq

#pragma once
#include <string>

#include "platform/basic/runtime_error.h"
#include "resources/string_table.h"

namespace kq::common {

// The resources (strings and dialog layout) of the flavour this copy runs as.
resources::Deliverable CurrentDeliverable();

// String `number` of this deliverable's table in the edition in use.
std::string ResString(int number);

// The title of the dialog's message boxes (string 101).
std::string BoxTitle();

// How an unexpected failure is shown: number, `separator` and description
// ("13:Type mismatch"; the tree uses ",").
std::string FailureText(const RuntimeError& e, const char* separator = ":");

}  // namespace kq::common

#pragma once
#include <stdexcept>
#include <string>

#include "platform/basic/date.h"
#include "platform/basic/variant.h"

namespace kq::host {

// What the command families of a script run share: the error of a line the run cannot
// understand and the reading and printing of the values in its words and events.

// A line the run cannot understand; an unclosed quote raises the same kind.
struct ScriptError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// `text` as a whole number; `what` names it in the error.
int WholeNumber(const std::string& text, const std::string& what);
Date DateOf(const std::string& text);

std::string Quoted(const std::string& text);
std::string DateText(Date d);
std::string ValueText(const Variant& v);

}  // namespace kq::host

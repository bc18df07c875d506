/*
 * Turns script words into numbers and dates, with a ScriptError for text that doesn't fit, and
 * turns values back into the text that events show.
 */
#include "host/kqhost/script_values.h"

#include "host/kqhost/script_line.h"
#include "platform/basic/runtime_error.h"

namespace kq::host {

int WholeNumber(const std::string& text, const std::string& what) {
  try {
    size_t used = 0;
    int n = std::stoi(text, &used);
    // stoi stops at the first odd character: "12x" gives 12 with `used` at 2 of 3, so it is
    // refused.
    if (used == text.size()) return n;
  } catch (const std::exception&) {
  }
  throw ScriptError(what + " must be a whole number, not \"" + text + "\"");
}

Date DateOf(const std::string& text) {
  try {
    return Date::Parse(text);
  } catch (const RuntimeError&) {
    throw ScriptError("\"" + text + "\" is not a date (YYYY-MM-DD[THH:MM:SS])");
  }
}

std::string Quoted(const std::string& text) { return "\"" + EscapeForEvent(text) + "\""; }

std::string DateText(Date d) {
  // A date whose time is midnight is printed without the time.
  return d.serial() == d.DatePart().serial() ? d.Format("yyyy-mm-dd") : d.Format("yyyy-mm-dd hh:nn:ss");
}

std::string ValueText(const Variant& v) {
  switch (v.type()) {
    case VarType::String: return Quoted(v.ToString());
    case VarType::Date: return DateText(v.ToDate());
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    default: return v.ToString();
  }
}

}  // namespace kq::host

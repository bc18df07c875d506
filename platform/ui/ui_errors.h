/*
 * Pairs each failure of the controls with its number and message in one place. The functions build
 * the error and return it; the caller throws it, as TreeView does with a duplicate key.
 */
#pragma once
#include <string>

#include "platform/basic/runtime_error.h"

// The control library's failures, with the numbers and texts of the original controls.
namespace kq::ui::errors {

inline RuntimeError InvalidPropertyValue() { return RuntimeError(380, "Invalid property value"); }
inline RuntimeError InvalidArrayIndex() { return RuntimeError(381, "Invalid property array index"); }
inline RuntimeError TextReadOnly() { return RuntimeError(383, "'Text' property is read-only"); }
inline RuntimeError InvalidCall() { return RuntimeError(5, "Invalid procedure call or argument"); }
inline RuntimeError IndexOutOfBounds() { return RuntimeError(35600, "Index out of bounds"); }
inline RuntimeError ElementNotFound() { return RuntimeError(35601, "Element not found"); }
inline RuntimeError KeyNotUnique() { return RuntimeError(35602, "Key is not unique in collection"); }
// The name is inserted as given: "Total" yields the message Control 'Total' not found.
inline RuntimeError ControlNotFound(const std::string& name) {
  return RuntimeError(730, "Control '" + name + "' not found");
}

}  // namespace kq::ui::errors

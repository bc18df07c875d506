#pragma once
#include <string>
#include <vector>

namespace kq::host {

// Fills the placeholders "'|01", "'|02", ... "'|99" of `text`, numbered from 1, with the
// values of the same number, in one pass: a value that itself holds a placeholder is not
// filled again, and "'|10" is placeholder ten, never placeholder one followed by "0".
// Placeholders beyond the values given stay as they are.
std::string ReplacePlaceholders(const std::string& text, const std::vector<std::string>& values);

// Non-overlapping occurrences of `what` in `text`; 0 for an empty `what`.
int CountOccurrences(const std::string& text, const std::string& what);

}  // namespace kq::host

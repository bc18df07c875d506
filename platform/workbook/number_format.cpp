#include "platform/workbook/number_format.h"

namespace kq::workbook {

bool IsDateFormat(std::string_view f) {
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    switch (c) {
      case '"':
        while (++i < f.size() && f[i] != '"') {
        }
        break;
      case '\\':
      case '_':
      case '*':
        ++i;  // the next character is shown, padded or repeated as it is
        break;
      case '[': {
        size_t end = f.find(']', i);
        if (end == std::string_view::npos) return false;
        std::string_view inner = f.substr(i + 1, end - i - 1);
        // Elapsed time [h], [mm], [ss] is a time; colours and conditions are not.
        if (!inner.empty() && (inner[0] == 'h' || inner[0] == 'H' || inner[0] == 'm' ||
                               inner[0] == 'M' || inner[0] == 's' || inner[0] == 'S'))
          return true;
        i = end;
        break;
      }
      case 'y':
      case 'Y':
      case 'd':
      case 'D':
      case 'h':
      case 'H':
      case 's':
      case 'S':
      case 'm':
      case 'M':
        return true;
      case 'e':
      case 'E':
        // "yyyy" alone is a date code; an E in "0.00E+00" is scientific notation.
        if (i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
          ++i;
          break;
        }
        return true;
      case 'G':
      case 'g':
        if (f.substr(i, 7) == "General" || f.substr(i, 7) == "general") {
          i += 6;
          break;
        }
        return true;  // g, gg, ggg: era
      case 'A':
      case 'a':
        if (f.substr(i, 5) == "AM/PM" || f.substr(i, 5) == "am/pm" || f.substr(i, 3) == "A/P" ||
            f.substr(i, 3) == "a/p")
          return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace kq::workbook

/*
 * Supplies SQLite with the HOSTTEXT comparison. SQLite calls CollateHostText, which passes the raw
 * bytes to CompareHostText. Indexes on HOSTTEXT columns are stored in this order, so a changed
 * rule requires rebuilding them.
 */
#include "platform/ado/host_text_collation.h"

#include <sqlite3.h>

#include <string>

#include "platform/ado/ado_error.h"
#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"

namespace kq::ado {
namespace {

std::string_view StripTrailingBlanks(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// SQLite gives lengths in bytes and the texts need not end in a zero, so views are built from
// both.
int CollateHostText(void*, int lengthA, const void* a, int lengthB, const void* b) {
  return CompareHostText(
      std::string_view(static_cast<const char*>(a), static_cast<size_t>(lengthA)),
      std::string_view(static_cast<const char*>(b), static_cast<size_t>(lengthB)));
}

}  // namespace

int CompareHostText(std::string_view a, std::string_view b) {
  a = StripTrailingBlanks(a);
  b = StripTrailingBlanks(b);
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up sort after ASCII even where char is signed.
    const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // The shorter text sorts first: "AB" comes before "abc ".
  return a.size() < b.size() ? -1 : 1;
}

void RegisterHostTextCollation(sqlite3* db) {
  const int rc = sqlite3_create_collation_v2(db, kHostTextCollation, SQLITE_UTF8, nullptr,
                                             &CollateHostText, nullptr);
  if (rc != SQLITE_OK)
    throw RuntimeError(AdoError::kOpenFailed, std::string("The collation ") + kHostTextCollation +
                                                  " cannot be registered: " + sqlite3_errstr(rc));
}

}  // namespace kq::ado

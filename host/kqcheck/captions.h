#pragma once
// The field dictionary as a template designer reads it: the captions a report table offers.
#include <string>
#include <vector>

#include "platform/ado/connection.h"

namespace kq::host {

struct FieldCaption {
  std::string field;    // the column
  std::string caption;  // what a template writes between brackets
  std::string type;     // the dictionary's type, e.g. varchar, int, datetime
};

// The dictionary's captions of `table`, in the dictionary's order (SortNo, then field).
// Raises the database's errors.
std::vector<FieldCaption> TableCaptions(ado::Connection& connection, const std::string& table);

// The known captions nearest to `caption` by edits of whole characters, closest first: those
// within half of the caption's characters (one at least), at most `most` of them.
std::vector<std::string> NearestCaptions(const std::string& caption,
                                         const std::vector<FieldCaption>& known, size_t most = 3);

// " (did you mean A or B?)" for the nearest captions, or "" when none is near.
std::string DidYouMean(const std::string& caption, const std::vector<FieldCaption>& known);

}  // namespace kq::host

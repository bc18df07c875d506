/*
 * Reads a table's captions from the field dictionary and ranks them against a caption that did not
 * match. TableCaptions fetches the list; NearestCaptions and DidYouMean then work on that list
 * without touching the database. Distances count whole characters, so a character of several bytes
 * costs one edit, not one per byte.
 */
#include "host/kqcheck/captions.h"

#include <algorithm>
#include <string_view>

#include "platform/ado/recordset.h"
#include "platform/basic/text.h"

namespace kq::host {
namespace {

// The table travels as a parameter: it comes from the command line.
constexpr const char* kCaptionsQuery =
    "SELECT FieldName, Info, FieldType FROM TableInfo WHERE TableName = ? ORDER BY SortNo, FieldName";

std::string TextOf(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

// Keeps one row of the edit table instead of all of it; diagonal saves the value up and to the
// left before it is overwritten. From "ab" to "ac" the row goes 0 1 2, then 1 0 1, then 2 1 1, so
// the distance is 1.
size_t EditDistance(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<FieldCaption> TableCaptions(ado::Connection& connection, const std::string& table) {
  std::vector<FieldCaption> captions;
  for (Ref<ado::Recordset> rs = connection.Execute(kCaptionsQuery, {table}); !rs->Eof(); rs->MoveNext())
    captions.push_back({TextOf(rs->Fields("FieldName")), TextOf(rs->Fields("Info")), TextOf(rs->Fields("FieldType"))});
  return captions;
}

std::vector<std::string> NearestCaptions(const std::string& caption, const std::vector<FieldCaption>& known,
                                         size_t most) {
  const std::vector<std::string_view> wanted = SplitCharacters(caption);
  // A caption of five characters allows two edits; one of a single character still allows one.
  const size_t reach = std::max<size_t>(1, wanted.size() / 2);
  std::vector<std::pair<size_t, std::string>> near;
  for (const FieldCaption& f : known) {
    if (f.caption.empty() || f.caption == caption) continue;
    const size_t d = EditDistance(wanted, SplitCharacters(f.caption));
    if (d <= reach) near.emplace_back(d, f.caption);
  }
  // The sort is stable, so equally near captions keep the order of the dictionary.
  std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<std::string> names;
  for (const auto& [distance, name] : near)
    if (names.size() < most && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  return names;
}

std::string DidYouMean(const std::string& caption, const std::vector<FieldCaption>& known) {
  const std::vector<std::string> names = NearestCaptions(caption, known);
  if (names.empty()) return {};
  std::string text = " (did you mean ";
  for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return text + "?)";
}

}  // namespace kq::host

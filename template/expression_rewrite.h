#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace kq::common {

// The column a caption names, or "" when it names none.
using CaptionToColumn = std::function<std::string(const std::string& caption)>;

// LookupField on `tableName`'s captions (the length reset before every call, its outputs
// dropped): the lookup every template expression uses.
CaptionToColumn DictionaryColumns(const std::string& tableName);

// A data cell's text as a query expression. The text is walked character by character: an
// opening bracket (either width) marks where a caption may start; a closing bracket (either
// width) takes the characters since the most recent opening bracket, if any, as a caption.
// When `columnOf` knows the caption, every occurrence of it in the expression becomes the
// column's name; the brackets stay, so the database reads the name as quoted. Captions it
// does not know, and all other text, stay as written.
std::string RewriteExpression(std::string_view text, const CaptionToColumn& columnOf);

}  // namespace kq::common

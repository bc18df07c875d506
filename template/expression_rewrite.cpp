/*
 * Turns bracketed captions in a data cell's text into column names. RewriteExpression finds the
 * captions and asks the function it is given, such as the one from DictionaryColumns, for each
 * column.
 */
#include "template/expression_rewrite.h"

#include <vector>

#include "export/field_dictionary.h"
#include "platform/basic/checked_int.h"
#include "platform/basic/text.h"

namespace kq::common {

CaptionToColumn DictionaryColumns(const std::string& tableName) {
  // The table name is captured by value because the returned function may outlive the argument.
  return [tableName](const std::string& caption) {
    std::string type;
    Int16 length = 0;
    return LookupField(caption, type, length, tableName);
  };
}

std::string RewriteExpression(std::string_view text, const CaptionToColumn& columnOf) {
  std::string expression(text);
  const std::vector<std::string_view> characters = SplitCharacters(text);
  size_t captionStart = 0;  // index after the most recent opening bracket; 0 before any
  for (size_t i = 0; i < characters.size(); ++i) {
    const std::string_view c = characters[i];
    if (c == "[" || c == "［") {
      captionStart = i + 1;
    } else if ((c == "]" || c == "］") && captionStart > 0 && i > captionStart) {
      // The caption's characters are contiguous views into `text`.
      const char* first = characters[captionStart].data();
      const char* last = characters[i].data();
      const std::string caption(first, static_cast<size_t>(last - first));
      const std::string column = columnOf(caption);
      // The walk reads the unchanged `text` while replacements go into `expression`, so a column
      // name of another length does not shift the positions still to be visited.
      if (!column.empty()) expression = Replace(expression, caption, column);
    }
  }
  return expression;
}

}  // namespace kq::common

#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kq::common {

// A data cell's expression goes into the report's query as it stands. It is arithmetic and
// functions over the report table's columns: anything that makes it a query of its own (a
// subquery reading other tables, past the rights the report's condition keeps), a second
// statement, or a comment hiding the rest of the query is refused. Returns the first such
// part of `text`: "SELECT" (a word in any letter case), ";", "--" or "/*"; nothing when
// there is none.
std::optional<std::string> ForbiddenExpressionPart(std::string_view text);

// The refusal in the edition's language: the cell, what it holds, and what an expression
// may hold.
std::string ForbiddenExpressionText(int row, int column, const std::string& part);

// Raises RuntimeError 5 (invalid argument) with ForbiddenExpressionText when the data cell
// at `row`, `column` holds a forbidden part; the engines' scans call it before any query.
void CheckDataExpression(std::string_view text, int row, int column);

}  // namespace kq::common

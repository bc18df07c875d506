#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kq::host {

// One word of a script line. Double quotes keep blanks and "#" inside a word; a doubled
// quote inside quotes stands for one quote. `quoted` tells "cancel" from cancel.
struct ScriptWord {
  std::string text;
  bool quoted = false;
};

// The words of one line, up to a "#" outside quotes. Raises std::invalid_argument for an
// unclosed quote.
std::vector<ScriptWord> SplitScriptLine(const std::string& line);

// "name=value" words: the value of `name`, or nothing.
std::optional<std::string> NamedValue(const std::vector<ScriptWord>& words, size_t from,
                                      const std::string& name);

// Texts as the run prints them: line feeds and carriage returns as \n and \r.
std::string EscapeForEvent(const std::string& text);

}  // namespace kq::host

/*
 * Splits script lines into words in one pass over the characters, with two flags for being inside
 * a word and inside quotes. Quotes may open or close in the middle of a word, so title="a b" is
 * the single word title=a b, which NamedValue can then take apart.
 */
#include "host/kqhost/script_line.h"

#include <stdexcept>

namespace kq::host {

std::vector<ScriptWord> SplitScriptLine(const std::string& line) {
  std::vector<ScriptWord> words;
  ScriptWord word;
  bool inWord = false, inQuotes = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (inQuotes) {
      if (c != '"') {
        word.text += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        word.text += '"';
        ++i;
      } else {
        inQuotes = false;
      }
    } else if (c == '"') {
      // Setting inWord here makes "" a word of its own, though empty.
      inQuotes = inWord = word.quoted = true;
    } else if (c == '#') {
      break;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(std::move(word));
      word = {};
      inWord = false;
    } else {
      word.text += c;
      inWord = true;
    }
  }
  if (inQuotes) throw std::invalid_argument("a quote is not closed");
  if (inWord) words.push_back(std::move(word));
  return words;
}

// The first match wins; a repeated name is not noticed here.
std::optional<std::string> NamedValue(const std::vector<ScriptWord>& words, size_t from,
                                      const std::string& name) {
  for (size_t i = from; i < words.size(); ++i)
    if (words[i].text.rfind(name + "=", 0) == 0) return words[i].text.substr(name.size() + 1);
  return std::nullopt;
}

std::string EscapeForEvent(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

}  // namespace kq::host

/*
 * Reads and changes single keys of an INI file held as a list of lines. Both public functions load
 * the text with ReadText, split it with Parse and classify each line with SectionName and
 * KeyValue, so they agree on what counts as a section or a key. The writer alters or adds only the
 * lines it needs, then joins the list again with the byte order mark and line ending that Parse
 * noted, and replaces the file while holding the folder's lock.
 */
#include "host/text/ini_file.h"

#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/fs/atomic_write.h"
#include "platform/fs/folder_lock.h"
#include "platform/fs/folder_of.h"

namespace kq::host {
namespace {

// The result is a view into the caller's text, so it is valid only as long as that text is.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The name of a "[section]" line, or nothing.
bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  // Text after the first "]" is ignored: "[a] x" names section a.
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

bool IsComment(std::string_view line) {
  line = Trim(line);
  return !line.empty() && (line.front() == ';' || line.front() == '#');
}

// Key and value of a "key=value" line, or nothing.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
  // Without this test ";lang=1" would be read as a key named ";lang".
  if (IsComment(line)) return false;
  // The first "=" divides the line, so "a=b=c" gives key a and value "b=c".
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return !key.empty();
}

struct IniText {
  std::string bom;
  std::vector<std::string> lines;  // without their line ending
  std::string eol = "\n";
  bool endsWithEol = true;
};

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

IniText Parse(const std::string& raw) {
  IniText t;
  std::string_view s = raw;
  if (s.substr(0, 3) == "\xEF\xBB\xBF") {
    t.bom = "\xEF\xBB\xBF";
    s.remove_prefix(3);
  }
  if (s.find("\r\n") != std::string_view::npos) t.eol = "\r\n";
  // "a\nb" and "a\nb\n" both give the lines a and b; this flag alone tells them apart when the
  // text is joined again. Empty text counts as ended.
  t.endsWithEol = s.empty() || s.back() == '\n';
  size_t start = 0;
  while (start < s.size()) {
    size_t nl = s.find('\n', start);
    size_t end = nl == std::string_view::npos ? s.size() : nl;
    std::string_view line = s.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    t.lines.emplace_back(line);
    // After a last line without '\n', end is s.size(), so start passes it and the loop stops.
    start = end + 1;
  }
  return t;
}

void RequireOneLine(const std::string& what, const std::string& text) {
  if (text.find_first_of("\r\n") != std::string::npos)
    throw RuntimeError(ErrorNumber::kInvalidCall,
                       "Invalid procedure call or argument: line break in the " + what);
}

}  // namespace

std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key) {
  std::string raw;
  if (!ReadText(path, raw)) return {};
  IniText t = Parse(raw);
  bool inSection = false;
  for (const auto& line : t.lines) {
    std::string_view name, k, v;
    if (SectionName(line, name)) {
      // Each section line decides anew, so a section that appears twice is searched in both places
      // and the first matching key wins.
      inSection = EqualsIgnoringAsciiCase(name, section);
    } else if (inSection && KeyValue(line, k, v) && EqualsIgnoringAsciiCase(k, key)) {
      return std::string(v);
    }
  }
  return {};
}

void WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
  // The arguments are checked before the lock is taken and the file read, so a refused call leaves
  // the file untouched.
  RequireOneLine("section", section);
  RequireOneLine("key", key);
  RequireOneLine("value", value);
  if (section.find(']') != std::string::npos || Trim(section).empty())
    throw RuntimeError(ErrorNumber::kInvalidCall,
                       "Invalid procedure call or argument: section name \"" + section + "\"");
  // A key that begins like a section line would read back as one.
  if (key.find('=') != std::string::npos || Trim(key).empty() || IsComment(key) ||
      Trim(key).front() == '[')
    throw RuntimeError(ErrorNumber::kInvalidCall,
                       "Invalid procedure call or argument: key name \"" + key + "\"");

  // Read, change and write under one lock: two processes writing at once would otherwise
  // each write the file as they read it, and one's keys would be lost.
  const kq::fs::FolderLock lock(kq::fs::FolderOf(path));
  std::string raw;
  IniText t = ReadText(path, raw) ? Parse(raw) : IniText{};
  const std::string entry = std::string(Trim(key)) + "=" + value;

  // Where the section starts, its last key or section line, and the key's own line.
  long sectionLine = -1, lastContent = -1, keyLine = -1;
  bool inSection = false;
  for (size_t i = 0; i < t.lines.size(); ++i) {
    std::string_view name, k, v;
    if (SectionName(t.lines[i], name)) {
      // Only the first section of that name is taken; a key added there is also the first one
      // ReadIniString meets.
      inSection = sectionLine < 0 && EqualsIgnoringAsciiCase(name, section);
      if (inSection) sectionLine = lastContent = static_cast<long>(i);
    } else if (inSection) {
      // Blank lines don't count, so a new key goes above the gap before the next section: with
      // "[a]", "x=1", "", "[b]" lastContent is 1 and the entry is inserted at index 2.
      if (!Trim(t.lines[i]).empty()) lastContent = static_cast<long>(i);
      if (keyLine < 0 && KeyValue(t.lines[i], k, v) && EqualsIgnoringAsciiCase(k, key))
        keyLine = static_cast<long>(i);
    }
  }

  if (keyLine >= 0) {
    std::string_view k, v;
    KeyValue(t.lines[keyLine], k, v);
    // The line keeps its indent and its own spelling of the key, but not the blanks around "=":
    // storing 2 under "lang" turns "  Lang = 1" into "  Lang=2".
    size_t indent = t.lines[keyLine].find_first_not_of(" \t");
    t.lines[keyLine] = t.lines[keyLine].substr(0, indent) + std::string(k) + "=" + value;
  } else if (sectionLine >= 0) {
    t.lines.insert(t.lines.begin() + lastContent + 1, entry);
  } else {
    // One blank line sets the new section off, unless the file is empty or already ends in a blank
    // line.
    if (!t.lines.empty() && !Trim(t.lines.back()).empty()) t.lines.push_back("");
    t.lines.push_back("[" + section + "]");
    t.lines.push_back(entry);
    t.endsWithEol = true;
  }

  std::string out = t.bom;
  for (size_t i = 0; i < t.lines.size(); ++i) {
    out += t.lines[i];
    // The last line gets an ending only if the file had one there or a section was appended.
    if (i + 1 < t.lines.size() || t.endsWithEol) out += t.eol;
  }
  kq::fs::WriteFileAtomically(path, out);
}

}  // namespace kq::host

/*
 * Keeps a KEY=VALUE text file in memory as an ordered list of lines and answers lookups by
 * scanning that list. Load splits each line but also keeps its text, Set and RemoveTree edit the
 * list, and Save joins the texts and writes them out. Comment lines carry an empty key, which is
 * how the searches skip them. Only Update takes the folder lock; a caller that pairs Load with
 * Save itself works without one.
 */
#include "platform/com/registry.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/fs/atomic_write.h"
#include "platform/fs/folder_lock.h"

namespace kq::com {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(kBlanks);
  // For "  ab " b is 2 and e is 3, so two characters are kept.
  return s.substr(b, e - b + 1);
}

[[noreturn]] void RaiseAccess(const std::string& what) {
  throw RuntimeError(ErrorNumber::kPathFileAccess, what);
}

[[noreturn]] void RaiseInvalid(const std::string& what) {
  throw RuntimeError(ErrorNumber::kInvalidCall, what);
}

bool IsAtOrBelow(std::string_view key, std::string_view root) {
  if (key.size() < root.size() || !EqualsIgnoringAsciiCase(key.substr(0, root.size()), root))
    return false;
  // Requires a separator after the root, so "CLSID\{A}" covers "CLSID\{A}\ProgID" but not
  // "CLSID\{A}B". The index is in range because the key is longer than the root here.
  return key.size() == root.size() || key[root.size()] == '\\';
}

void CheckKey(std::string_view key) {
  auto bad = [&](const char* why) {
    RaiseInvalid("Invalid registry key \"" + std::string(key) + "\": " + why);
  };
  // Must come first: front() and back() below need at least one character.
  if (key.empty()) bad("empty");
  if (key.find_first_of("=\r\n") != std::string_view::npos) bad("holds \"=\" or a line break");
  if (Trim(key) != key) bad("starts or ends with a blank");
  if (key.front() == '\\' || key.back() == '\\' || key.find("\\\\") != std::string_view::npos)
    bad("has an empty name");
}

// Load trims values and ends them at the line break, so text refused here would read back
// differently. An empty value passes, and so does one holding "=", since Load splits at the first
// "=" only.
void CheckValue(std::string_view key, std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos || Trim(value) != value)
    RaiseInvalid("Invalid registry value for \"" + std::string(key) +
                 "\": a line break or a blank at either end cannot be stored");
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Writes `content` over `target`, creating its folder first.
void WriteAtomically(const fs::path& target, const std::string& content) {
  fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) RaiseAccess("Cannot create the registry folder " + folder.string() + ": " + ec.message());
  try {
    kq::fs::WriteFileAtomically(target.string(), content);
  } catch (const RuntimeError& e) {
    // Keeps the original error number and only adds context to the description.
    throw RuntimeError(e.number(), "Cannot write the registry: " + e.description());
  }
}

}  // namespace

fs::path Registry::DefaultPath() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("KQ_REGISTRY"); env && *env) return fs::path(env);
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::current_path() / "program";
  // "/opt/app/bin/program" gives "/opt/app/system/registry". When the link cannot be read, the
  // current folder takes the place of the executable's folder.
  return (exe.parent_path() / ".." / "system" / "registry").lexically_normal();
}

Registry Registry::Load(const fs::path& file) {
  Registry reg;
  reg.path_ = file;
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    // A file that simply does not exist leaves ec clear and yields an empty registry; ec is set
    // when its state could not be determined.
    if (ec) RaiseAccess("Cannot read the registry " + file.string() + ": " + ec.message());
    return reg;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) RaiseAccess("Cannot read the registry " + file.string() + ": " + ErrnoText(errno));
  std::string text;
  size_t number = 0;
  while (std::getline(in, text)) {
    ++number;
    // The stored text loses the carriage return too, so a file with CRLF line ends is saved with
    // plain line feeds.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // A byte order mark left by an editor is not part of the first key.
    if (number == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::string_view body = Trim(text);
    if (body.empty() || body.front() == '#' || body.front() == ';') {
      reg.lines_.push_back(Line{text, {}, {}});
      continue;
    }
    // "A = b=c" splits into key "A" and value "b=c".
    size_t eq = body.find('=');
    std::string_view key =
        eq == std::string_view::npos ? std::string_view{} : Trim(body.substr(0, eq));
    if (key.empty())
      RaiseAccess("Registry " + file.string() + ", line " + std::to_string(number) +
                  ": expected KEY=VALUE, found \"" + text + "\"");
    reg.lines_.push_back(Line{text, std::string(key), std::string(Trim(body.substr(eq + 1)))});
  }
  // Reaching the end of the file also stops the loop, but only a real read error sets the bad bit.
  if (in.bad()) RaiseAccess("Cannot read the registry " + file.string() + ": " + ErrnoText(errno));
  return reg;
}

void Registry::Update(const fs::path& file, const std::function<void(Registry&)>& edit) {
  fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) RaiseAccess("Cannot create the registry folder " + folder.string() + ": " + ec.message());
  // Taken after the folder exists and before Load, so the edit starts from the latest saved
  // entries. If `edit` throws, Save is not reached and the file stays unchanged.
  const kq::fs::FolderLock lock(folder.string());
  Registry reg = Load(file);
  edit(reg);
  reg.Save();
}

void Registry::Save() const {
  std::string content;
  for (const Line& line : lines_) {
    content += line.text;
    content += '\n';
  }
  WriteAtomically(path_, content);
}

// If the file holds the same key twice, the first line wins; Set changes that same line.
std::optional<std::string> Registry::Get(std::string_view key) const {
  for (const Line& line : lines_)
    if (!line.key.empty() && EqualsIgnoringAsciiCase(line.key, key)) return line.value;
  return std::nullopt;
}

void Registry::Set(std::string_view key, std::string_view value) {
  CheckKey(key);
  CheckValue(key, value);
  std::string text = std::string(key) + "=" + std::string(value);
  for (Line& line : lines_) {
    if (!line.key.empty() && EqualsIgnoringAsciiCase(line.key, key)) {
      // The entry keeps its place in the file but takes on the caller's spelling of the key.
      line = Line{std::move(text), std::string(key), std::string(value)};
      return;
    }
  }
  lines_.push_back(Line{std::move(text), std::string(key), std::string(value)});
}

size_t Registry::RemoveTree(std::string_view key) {
  size_t before = lines_.size();
  std::erase_if(lines_,
                [&](const Line& line) { return !line.key.empty() && IsAtOrBelow(line.key, key); });
  return before - lines_.size();
}

std::vector<std::pair<std::string, std::string>> Registry::Tree(std::string_view key) const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Line& line : lines_)
    if (!line.key.empty() && IsAtOrBelow(line.key, key)) out.emplace_back(line.key, line.value);
  return out;
}

size_t Registry::size() const {
  size_t n = 0;
  for (const Line& line : lines_) n += line.key.empty() ? 0 : 1;
  return n;
}

}  // namespace kq::com

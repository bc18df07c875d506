#pragma once
#include <string>

namespace kq::host {

// An initialisation file of "[section]" lines and "key=value" lines; lines starting with
// ";" or "#" are comments. Sections and keys are matched ignoring letter case; values are
// read with surrounding blanks removed.

// The stored text, or empty text when the file, the section or the key does not exist.
std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key);

// Stores one key. Every other line of the file (sections, keys, comments, blank lines, line
// endings) stays as it was; the file is replaced through a temporary file and a rename, so
// a reader sees the old or the new file, never a half-written one. Writers in other
// processes wait for each other (a lock of the file's folder), so none loses another's keys. A missing file is
// created; a missing folder raises 76. A section, key or value that would break the file's
// lines (line breaks, "]" in a section, "=" in a key, a key that is empty, starts with "["
// or reads as a comment) raises 5.
void WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);

}  // namespace kq::host

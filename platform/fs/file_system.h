#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/api.h"

namespace kq::fs {

// The original platform's file operations. Paths use "/" and are used as they are formed
// ("APPDIR/../Excel/x.xls" is not tidied). Failures raise kq::RuntimeError with the runtime's
// number and a description that names the path, e.g. 53 "File not found: Model/a.xls".

// Dir(pattern): the names (without folder) of the ordinary files in the pattern's folder
// whose names match its last part, sorted by name in byte order. The last part may hold "*"
// (any run of characters) and "?" (one character); letters A-Z match regardless of case, so
// "X.XLS" matches "*.xls". A pattern without a folder lists the working folder, a pattern
// ending in "/" lists every file of its folder; an empty pattern and a missing folder list
// nothing.
KQ_API std::vector<std::string> ListFiles(const std::string& pattern);

// Whether `name` matches `pattern` (one path part) as ListFiles matches it.
KQ_API bool MatchesPattern(std::string_view name, std::string_view pattern);

// Name from As to: 53 when `from` is missing, 58 when `to` exists (never replaced),
// 76 when the folder of `to` is missing, 75 on other failures.
KQ_API void Rename(const std::string& from, const std::string& to);

// Kill: deletes one file. 53 when there is no such file (a folder is not a file),
// 70 when it may not be deleted, 75 on other failures.
KQ_API void Delete(const std::string& path);

// MkDir: 75 when the path exists or the folder cannot be made, 76 when its parent is missing.
KQ_API void CreateFolder(const std::string& path);

// FileCopy: copies `from` onto `to`, replacing a file there. 53 when `from` is not a file,
// 76 when the folder of `to` is missing, 70 when `to` may not be written (or is `from`
// itself), 61 when the disk is full, 75 on other failures. The copy is written as
// WriteFileAtomically writes, so a failed copy leaves an existing `to` as it was. A
// symbolic link at `to` is replaced, never followed. The copy has the permissions of the
// file it replaces, or 0666 less the umask: never those of `from`, which may be private.
KQ_API void CopyFile(const std::string& from, const std::string& to);
// The same into a held temporary file, which stays held: a run's scratch copy of a file.
// Failures name `shownTo`.
class HeldTemporary;
KQ_API void CopyFile(const std::string& from, HeldTemporary& to, const std::string& shownTo);

// Whether a file or a folder exists at `path`.
KQ_API bool Exists(const std::string& path);
KQ_API bool IsFile(const std::string& path);
KQ_API bool IsFolder(const std::string& path);

// Before a file is read: raises 53 "File not found" when nothing is at `path`, and 75 for a
// folder or for what is no ordinary file (a FIFO would block the read), naming the path.
KQ_API void RequireOrdinaryFile(const std::string& path);

}  // namespace kq::fs

#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/basic/api.h"

namespace kq::fs {

// What a write does with a symbolic link at the path itself.
enum class AtLink {
  // The file at the end of the link's chain is replaced and the link stays, so every holder
  // of the link sees the change (a settings file kept elsewhere).
  kFollow,
  // The link itself is replaced by the new file: what is written lands where it is named,
  // never where a link planted under a coming name points (outputs, copies).
  kReplace,
};

// The one way every file we save is written: into a new file beside the target (a
// HeldTemporary), renamed over the target only when whole and flushed, so a reader or a
// crash sees the old file or the new one and never a part. The temporary file is removed on
// every failure; those of earlier writes of the same target whose writers died are removed
// before.
//
// The new file keeps the permissions of the file it replaces (0666 less the umask for a new
// one, and where a link is replaced).
//
// Failures raise RuntimeError through RaiseFileError (76 when the folder is missing, 70
// without the right, 61 when the disk is full, 75 otherwise), naming `path`.
KQ_API void WriteFileAtomically(const std::string& path, std::string_view content,
                                AtLink atLink = AtLink::kFollow);
// The same for content held in pieces, written one after another.
KQ_API void WriteFileAtomically(const std::string& path, std::span<const std::string_view> pieces,
                                AtLink atLink = AtLink::kFollow);

// The same for content that something else writes by name (a database library, a copy):
// `write` is given the temporary file, created empty, and fills it; whatever it throws
// propagates after the temporary file is removed. `mode`, when not negative, replaces the
// permissions the new file would get.
KQ_API void WriteFileAtomically(const std::string& path,
                                const std::function<void(const std::string& temporary)>& write,
                                int mode = -1, AtLink atLink = AtLink::kFollow);

// The same for a `path` where no file may be replaced: the finished file is moved in only
// if nothing is there by then, so of two processes creating one file, one keeps the
// other's. Returns whether this call's file is the one at `path`; the temporary file is
// removed either way.
KQ_API bool CreateFileAtomically(const std::string& path,
                                 const std::function<void(const std::string& temporary)>& write);

}  // namespace kq::fs

#pragma once
#include <optional>
#include <string>

namespace kq::host {

// Why the desktop's display cannot be reached, or nothing when it can: DISPLAY (an X
// server, ":N" on this machine or "host:N" over the network) or WAYLAND_DISPLAY (a socket
// in $XDG_RUNTIME_DIR, or a path). Only whether a server answers a connection is tried, so
// that the desktop toolkit, which ends the process when it finds none, is started only when
// there is one.
std::optional<std::string> DisplayProblem();

}  // namespace kq::host

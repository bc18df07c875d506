/*
 * Tries the display servers the environment names by opening a connection and closing it at once,
 * with nothing sent. DisplayProblem asks WaylandProblem first and XProblem second, and stops at
 * the first that answers. Both turn a display name into a socket address for the Connects helpers,
 * which report success or failure without the cause, so the message is worded from the name alone.
 */
#include "host/kqhost/display_probe.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kq::host {
namespace {

// X display N listens on TCP port 6000 + N: "host:10.0" is tried on port 6010.
constexpr int kFirstXPort = 6000;

bool ConnectsToUnixSocket(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t start = abstract ? 1 : 0;  // an abstract name starts with a zero byte
  // A name that is too long is refused, as a cut one would mean another socket; `>=` leaves room
  // for a path's closing zero.
  if (path.size() + start >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + start, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The length stops at the name's last character: in an abstract name, a zero byte counted after
  // it would be part of the name.
  const socklen_t length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + path.size());
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  ::close(fd);
  return connected;
}

bool ConnectsOverTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  for (addrinfo* a = found; a && !connected; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return connected;
}

// "[host]:N[.screen]"; "unix:N" and an empty host are this machine.
std::optional<std::string> XProblem(const std::string& display) {
  const size_t colon = display.rfind(':');
  // ":0.1" gives number "0.1" and server "0". Without a colon the number is empty, so the function
  // returns before `colon` is used to cut out the host.
  const std::string number = colon == std::string::npos ? "" : display.substr(colon + 1);
  const std::string server = number.substr(0, number.find('.'));
  if (server.empty() || server.find_first_not_of("0123456789") != std::string::npos)
    return "DISPLAY=" + display + " names no display (expected :N or host:N)";
  const std::string host = display.substr(0, colon);
  bool reached;
  if (host.empty() || host == "unix") {
    const std::string socket = "/tmp/.X11-unix/X" + server;
    reached = ConnectsToUnixSocket(socket, true) || ConnectsToUnixSocket(socket, false);
  } else {
    reached = ConnectsOverTcp(host, kFirstXPort + std::atoi(server.c_str()));
  }
  if (reached) return std::nullopt;
  return "no X server answers on DISPLAY=" + display;
}

std::optional<std::string> WaylandProblem(const std::string& display) {
  std::string path = display;
  // front() needs a non-empty name, which DisplayProblem checks before calling.
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return "WAYLAND_DISPLAY=" + display + " but XDG_RUNTIME_DIR is not set";
    path = std::string(runtime) + "/" + display;
  }
  if (ConnectsToUnixSocket(path, false)) return std::nullopt;
  return "no Wayland compositor answers on " + path;
}

}  // namespace

std::optional<std::string> DisplayProblem() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x = std::getenv("DISPLAY");
  if ((!wayland || !*wayland) && (!x || !*x))
    return std::string("no display was found (DISPLAY and WAYLAND_DISPLAY are not set)");
  // Either one that answers is enough for the toolkit.
  std::optional<std::string> problem;
  if (wayland && *wayland) {
    problem = WaylandProblem(wayland);
    if (!problem) return std::nullopt;
  }
  // When both fail, the X message replaces the Wayland one.
  if (x && *x) problem = XProblem(x);
  return problem;
}

}  // namespace kq::host

#pragma once
// Wall time and peak memory, as every excel benchmark prints them.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace kq::bench {

inline double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

class Stopwatch {
 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// `targetSeconds` 0: a benchmark of size, without a time to meet.
inline void Report(const char* name, double seconds, double targetSeconds, size_t cells) {
  double peak = PeakMegabytes();
  char target[48] = "";
  if (targetSeconds > 0) std::snprintf(target, sizeof target, " (target < %.1f s)", targetSeconds);
  std::printf("%s: %.3f s%s, peak memory %.1f MB (target < 300 MB), %zu cells, "
              "%.0f bytes per cell at the peak\n",
              name, seconds, target, peak, cells, cells ? peak * 1048576 / cells : 0.0);
}

}  // namespace kq::bench

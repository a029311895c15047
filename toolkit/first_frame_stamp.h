#pragma once
// For the start-up benchmark: with SLIVENTA_FIRST_FRAME_FILE set, the time of
// the first buffer swap (seconds of the monotonic clock) is written there.
// Header-only, so that the benchmark's minimal window stamps the same way.
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace toolkit {

inline void stampFirstFrame() {
  const char* path = std::getenv("SLIVENTA_FIRST_FRAME_FILE");
  if (!path || !*path) return;
  double t = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "%.6f\n", t);
    std::fclose(f);
  }
}

}  // namespace toolkit

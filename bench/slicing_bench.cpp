// A slicing job from the tap on "开始切片" until its controls are idle again,
// against the bare ffmpeg command with the same arguments on the same input.
// Usage: slicing_bench INPUT.mp4 [runs]   (input from make-slicing-input.sh)
// Output goes under TMPDIR; a tmpfs there (TMPDIR=/dev/shm) keeps disk
// write-back out of the timings.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "loop_fixture.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "stand_in_controls.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double runBare(const std::string& input, const std::string& outDir) {
  fs::create_directory(outDir);
  auto start = Clock::now();
  platform::ChildProcess ffmpeg({HELD_FFMPEG, "-i", input, "-c", "copy", "-start_number", "0",
                                 "-hls_time", "5", "-hls_list_size", "0", "-f", "hls",
                                 "-hls_segment_filename", outDir + "/%08d.ts",
                                 outDir + "/playlist.m3u8"});
  if (!ffmpeg.start().empty() || !ffmpeg.wait().empty()) std::fprintf(stderr, "bare run failed\n");
  double s = seconds(Clock::now() - start);
  fs::remove_all(outDir);
  return s;
}

struct Job {
  EventThread loop;
  SliceControls c;

  Job(const std::string& input, const std::string& outDir)
      : c(makeSliceControls(loop.call([] { return toolkit::Window::create("bench"); }), input,
                            outDir)) {}

  double run() {
    auto start = Clock::now();
    loop.call([&] {
      (*c.sliceButton)->tap();
      return 0;
    });
    while (loop.call([&] { return (*c.sliceButton)->disabled(); })) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    double s = seconds(Clock::now() - start);
    fs::remove_all(*c.sliceDir);
    return s;
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s INPUT.mp4 [runs]\n", argv[0]);
    return 2;
  }
  std::string input = argv[1];
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  platform::TempDirResult work = platform::makeTempDir("sliventa-bench");
  if (!work.error.empty()) {
    std::fprintf(stderr, "%s\n", work.error.c_str());
    return 1;
  }

  // The job's log and trace lines still get written, to the null device, so
  // that the report stays readable.
  FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  int devnull = open("/dev/null", O_WRONLY);
  dup2(devnull, STDOUT_FILENO);
  dup2(devnull, STDERR_FILENO);

  runBare(input, work.dir.path() + "/warm-up");  // brings the input into the page cache
  Job job(input, work.dir.path());
  std::vector<double> bare, sliced;
  // Each run starts with no dirty pages left by the one before, and the
  // order alternates, so neither side pays for the other's write-back.
  for (int i = 0; i < runs; ++i) {
    for (int side = 0; side < 2; ++side) {
      sync();
      if ((i + side) % 2 == 0) {
        bare.push_back(runBare(input, work.dir.path() + "/bare"));
      } else {
        sliced.push_back(job.run());
      }
    }
  }

  auto list = [](const std::vector<double>& v) {
    std::string s;
    for (double x : v) s += (s.empty() ? "" : " ") + std::to_string(x).substr(0, 5);
    return s;
  };
  double b = median(bare), j = median(sliced);
  std::fprintf(report, "input: %s (%.0f MB)\n", input.c_str(), double(fs::file_size(input)) / 1e6);
  std::fprintf(report, "bare ffmpeg:  median %.3f s over %d runs (%s)\n", b, runs, list(bare).c_str());
  std::fprintf(report, "slicing job:  median %.3f s over %d runs (%s), tap to idle controls\n", j,
               runs, list(sliced).c_str());
  double bMin = *std::min_element(bare.begin(), bare.end());
  double jMin = *std::min_element(sliced.begin(), sliced.end());
  std::fprintf(report, "ratio job/bare: %.3f by medians, %.3f by minimums\n", j / b, jMin / bMin);
  std::fclose(report);
  return 0;
}

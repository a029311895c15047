#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/process.h"
#include "slicing/slice_video.h"
#include "toolkit/widgets.h"

namespace fs = std::filesystem;

std::string privateTemp() { return std::getenv("TMPDIR"); }

std::string makeTestDir(const std::string& name) {
  std::string dir = privateTemp() + "/" + name;
  fs::create_directories(dir);
  return dir;
}

std::vector<std::string> toolFolders() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(privateTemp())) {
    std::string n = e.path().filename().string();
    if (n.starts_with("ffmpeg") || n.starts_with("do3riz")) names.push_back(n);
  }
  return names;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

// Made once per test process; later callers get a copy.
const std::string& masterVideo() {
  static std::once_flag once;
  static std::string path;
  std::call_once(once, [] {
    path = makeTestDir("fixtures") + "/twelve.mp4";
    platform::ChildProcess make({FIXTURE_FFMPEG, "-hide_banner", "-loglevel", "error", "-y",
                                 "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=12",
                                 "-f", "lavfi", "-i", "sine=duration=12", "-c:v", "libx264",
                                 "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a",
                                 "aac", "-shortest", path});
    ASSERT_EQ(make.start(), "");
    ASSERT_EQ(make.wait(), "");
  });
  return path;
}

std::uint32_t readBE32(const std::string& d, std::size_t at) {
  return (std::uint32_t(std::uint8_t(d[at])) << 24) | (std::uint32_t(std::uint8_t(d[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(d[at + 2])) << 8) | std::uint32_t(std::uint8_t(d[at + 3]));
}

// Zeroes the durations of mvhd, tkhd and mdhd (version 0 boxes) and turns
// the edit lists into free space.
void zeroDurations(std::string& d, std::size_t begin, std::size_t end) {
  std::size_t at = begin;
  while (at + 8 <= end) {
    std::size_t size = readBE32(d, at);
    std::string type = d.substr(at + 4, 4);
    if (size < 8 || at + size > end) break;
    if (type == "moov" || type == "trak" || type == "mdia") zeroDurations(d, at + 8, at + size);
    std::size_t field = type == "mvhd" ? 20 : type == "tkhd" ? 28 : type == "mdhd" ? 24 : 0;
    if (field) {
      EXPECT_EQ(d[at + 8], 0) << type << " is not version 0";
      d.replace(at + field, 4, std::string(4, '\0'));
    }
    if (type == "edts") d.replace(at + 4, 4, "free");
    at += size;
  }
}

}  // namespace

void makeVideo(const std::string& path) {
  fs::copy_file(masterVideo(), path, fs::copy_options::overwrite_existing);
}

void makeVideoWithoutDuration(const std::string& path) {
  std::string bytes = readFile(masterVideo());
  zeroDurations(bytes, 0, bytes.size());
  writeFile(path, bytes);
}

bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

ShownDialog describeDialog(const std::shared_ptr<toolkit::Dialog>& dialog) {
  auto custom = std::dynamic_pointer_cast<toolkit::CustomDialog>(dialog);
  auto label = custom ? std::dynamic_pointer_cast<toolkit::Label>(custom->content()) : nullptr;
  return {dialog->title(), label ? label->text() : "?"};
}

JobWidgets::JobWidgets()
    : window(loop.call([] { return toolkit::Window::create("Sliventa 视频切片上传工具"); })),
      progress(std::make_shared<toolkit::ProgressBar>()),
      upload(std::make_shared<toolkit::Button>("上传", [] {})) {
  upload->disable();
}

JobOutcome readOutcome(JobWidgets& widgets, std::vector<std::string> log) {
  JobOutcome outcome;
  outcome.log = std::move(log);
  widgets.loop.call([&] {
    outcome.progress = widgets.progress->value();
    outcome.uploadDisabled = widgets.upload->disabled();
    for (const auto& d : widgets.window->dialogs()) outcome.dialogs.push_back(describeDialog(d));
    return 0;
  });
  return outcome;
}

std::vector<std::string> logLines(const std::string& captured) {
  std::vector<std::string> lines;
  std::istringstream in(captured);
  std::string line;
  // "YYYY/MM/DD HH:MM:SS " is 20 bytes.
  while (std::getline(in, line)) lines.push_back(line.size() >= 20 ? line.substr(20) : line);
  return lines;
}

SliceJobRun runSliceJob(const std::string& input, const std::string& jobDir) {
  JobWidgets widgets;
  auto done = std::make_shared<std::promise<void>>();
  testing::internal::CaptureStderr();
  slicing::sliceVideo(input, jobDir, widgets.progress, [done] {
    platform::logLine("onDone");
    done->set_value();
  }, widgets.upload, widgets.window);
  bool ended = done->get_future().wait_for(std::chrono::seconds(120)) == std::future_status::ready;
  SliceJobRun run{readOutcome(widgets, logLines(testing::internal::GetCapturedStderr())), ended, {}};
  // The platform's listing: mingw's directory_iterator lists another folder
  // past 260 characters.
  run.files = platform::readFolderNames(jobDir).names;
  std::sort(run.files.begin(), run.files.end());
  return run;
}

/*
 * Helpers for the slicing tests. They place fixtures under the private TMPDIR, make test videos
 * with a fixture ffmpeg, run one slicing job against fresh widgets, and read back its log, bar,
 * upload button and dialogs. makeVideo and makeVideoWithoutDuration copy or rewrite one
 * twelve-second master that is built once per process. runFixtureFfmpeg and makeCodecVideo build
 * short videos with chosen codecs. runSliceJob captures standard error during the job, waits for
 * its completion callback, then reads the widgets on their event thread and lists the job folder.
 * tsSegment builds bare transport-stream segments from table sections and padding packets.
 */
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
#include "platform/line_scanner.h"
#include "platform/log.h"
#include "platform/process.h"
#include "slicing/slice_video.h"
#include "toolkit/widgets.h"

namespace fs = std::filesystem;

// Read on every call, so a test that changes TMPDIR moves every helper below with it.
std::string privateTemp() { return std::getenv("TMPDIR"); }

std::string makeTestDir(const std::string& name) {
  std::string dir = privateTemp() + "/" + name;
  fs::create_directories(dir);
  return dir;
}

// Names directly under TMPDIR with either prefix; tests expect none after a job.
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
  // call_once makes a single master even when tests run on several threads; later callers copy
  // from it.
  static std::once_flag once;
  static std::string path;
  std::call_once(once, [] {
    path = makeTestDir("fixtures") + "/twelve.mp4";
    // A keyframe every 25 frames at 25 fps gives one per second, so cuts can fall on whole
    // seconds. -shortest ends the output at twelve seconds.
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

// A big-endian 32-bit read: bytes 00 00 01 00 give 256.
std::uint32_t readBE32(const std::string& d, std::size_t at) {
  return (std::uint32_t(std::uint8_t(d[at])) << 24) | (std::uint32_t(std::uint8_t(d[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(d[at + 2])) << 8) | std::uint32_t(std::uint8_t(d[at + 3]));
}

// Zeroes the durations of mvhd, tkhd and mdhd (version 0 boxes) and turns
// the edit lists into free space.
void zeroDurations(std::string& d, std::size_t begin, std::size_t end) {
  // Walks sibling boxes in [begin, end). Each box starts with a 4-byte size that covers its 8-byte
  // header, then a 4-byte type.
  std::size_t at = begin;
  while (at + 8 <= end) {
    std::size_t size = readBE32(d, at);
    std::string type = d.substr(at + 4, 4);
    // A size under 8, including 0 and 1, or one that runs past the parent stops the walk instead
    // of looping or reading out of range.
    if (size < 8 || at + size > end) break;
    // Only these containers are entered, which is where mvhd, tkhd and mdhd sit.
    if (type == "moov" || type == "trak" || type == "mdia") zeroDurations(d, at + 8, at + size);
    // The byte offset of the 4-byte duration, counted from the box start; it is right for version
    // 0 layouts only.
    std::size_t field = type == "mvhd" ? 20 : type == "tkhd" ? 28 : type == "mdhd" ? 24 : 0;
    if (field) {
      EXPECT_EQ(d[at + 8], 0) << type << " is not version 0";
      d.replace(at + field, 4, std::string(4, '\0'));
    }
    // Renaming the type keeps the size, so later offsets stay valid while the edit list is
    // skipped.
    if (type == "edts") d.replace(at + 4, 4, "free");
    at += size;
  }
}

}  // namespace

void makeVideo(const std::string& path) {
  fs::copy_file(masterVideo(), path, fs::copy_options::overwrite_existing);
}

void runFixtureFfmpeg(const std::vector<std::string>& args) {
  // A quiet, overwriting run, so only errors reach standard error.
  std::vector<std::string> command = {FIXTURE_FFMPEG, "-hide_banner", "-loglevel", "error", "-y"};
  command.insert(command.end(), args.begin(), args.end());
  platform::ChildProcess make(command);
  platform::PipeResult pipe = make.pipeStderr();
  ASSERT_EQ(make.start(), "");
  platform::LineScanner scanner(std::move(pipe.readEnd));
  std::string said;
  while (scanner.scan()) said += std::string(scanner.text()) + "\n";
  ASSERT_EQ(make.wait(), "") << said;
}

void makeCodecVideo(const std::string& path, const std::vector<std::string>& video,
                    const std::vector<std::string>& audio) {
  std::vector<std::string> args;
  // Inputs are added only for streams being made, so an empty video list gives an audio-only file
  // and the reverse.
  if (!video.empty()) {
    for (const char* a : {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2"}) args.push_back(a);
  }
  if (!audio.empty()) {
    for (const char* a : {"-f", "lavfi", "-i", "sine=duration=2:sample_rate=48000"}) args.push_back(a);
  }
  args.insert(args.end(), video.begin(), video.end());
  if (!video.empty()) {
    // A keyframe every 10 frames at 10 fps, one per second.
    for (const char* a : {"-g", "10", "-pix_fmt", "yuv420p"}) args.push_back(a);
  }
  args.insert(args.end(), audio.begin(), audio.end());
  args.push_back(path);
  runFixtureFfmpeg(args);
}

namespace {

// A section in packets of its PID: the first opens it, after a zero
// pointer field; the rest go on with it.
std::string tsPackets(int pid, const std::string& section) {
  std::string packets;
  std::size_t at = 0;
  do {
    bool first = at == 0;
    std::string packet = {'\x47', static_cast<char>((first ? 0x40 : 0) | (pid >> 8)),
                          static_cast<char>(pid & 0xFF), '\x10'};
    if (first) packet += '\0';
    std::size_t room = 188 - packet.size();
    packet += section.substr(at, room);
    at += room;
    packet.resize(188, '\xFF');
    packets += packet;
  } while (at < section.size());
  return packets;
}

// A PSI section: table id, the 12-bit length, then the body and a CRC that
// nothing here checks.
std::string psiSection(int tableId, const std::string& header, const std::string& body) {
  // The length counts the header, body and the four trailing CRC bytes, so a 5-byte header with a
  // 4-byte body gives 13.
  std::size_t length = header.size() + body.size() + 4;
  return std::string{static_cast<char>(tableId), static_cast<char>(0xB0 | (length >> 8)),
                     static_cast<char>(length & 0xFF)} +
         header + body + std::string(4, '\0');
}

}  // namespace

std::string tsSegment(const std::vector<FakeTsStream>& streams, int fill) {
  const int pmtPid = 0x1000;
  const std::string programHeader = {'\0', '\x01', '\xC1', '\0', '\0'};
  // The program table points its one program at pmtPid.
  std::string pat = psiSection(0x00, programHeader,
                               {'\0', '\x01', static_cast<char>(0xE0 | (pmtPid >> 8)), '\0'});
  std::string body = {'\xE1', '\0', '\xF0', '\0'};  // PCR PID 0x100, no program info
  // Each stream gets one entry whose PID low byte is its index, so only the first 256 stay
  // distinct. A non-empty registration becomes a descriptor whose size goes into the entry's
  // info-length byte.
  for (std::size_t i = 0; i < streams.size(); ++i) {
    std::string info;
    if (!streams[i].registration.empty()) info = std::string{'\x05', '\x04'} + streams[i].registration;
    body += std::string{static_cast<char>(streams[i].streamType), '\xE1', static_cast<char>(i & 0xFF),
                        '\xF0', static_cast<char>(info.size())} +
            info;
  }
  std::string segment = tsPackets(0, pat) + tsPackets(pmtPid, psiSection(0x02, programHeader, body));
  // fill appends that many 188-byte padding packets after the tables.
  for (int i = 0; i < fill; ++i) segment += std::string{'\x47', '\x1F', '\xFF', '\x10'} + std::string(184, '\xFF');
  return segment;
}

void makeVideoWithoutDuration(const std::string& path) {
  std::string bytes = readFile(masterVideo());
  zeroDurations(bytes, 0, bytes.size());
  writeFile(path, bytes);
}

// Polls every 10 ms. Past the deadline it tries the predicate one last time, so a condition met at
// the very end still counts.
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
  // Dialogs other than a custom dialog with a Label as content show '?' as their message.
  return {dialog->title(), label ? label->text() : "?"};
}

// Lets gtest print ShownDialog values in failure messages.
void PrintTo(const ShownDialog& dialog, std::ostream* out) {
  *out << "{\"" << dialog.title << "\", \"" << dialog.message << "\"}";
}

// The window is created on the event thread, and the upload button starts disabled.
JobWidgets::JobWidgets()
    : window(loop.call([] { return toolkit::Window::create("Sliventa 视频切片上传工具"); })),
      progress(std::make_shared<toolkit::ProgressBar>()),
      upload(std::make_shared<toolkit::Button>("上传", [] {})) {
  upload->disable();
}

// Reads the widgets inside one event-thread call, after everything posted before has applied; the
// log is passed through untouched.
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
  // The callback logs 'onDone' into the captured stream, so tests see where it falls, then
  // releases the wait below.
  slicing::sliceVideo(input, jobDir, widgets.progress, [done] {
    platform::logLine("onDone");
    done->set_value();
  }, widgets.upload, widgets.window);
  // The wait lasts up to 120 seconds. On timeout ended is false and the widgets are read as they
  // stand.
  bool ended = done->get_future().wait_for(std::chrono::seconds(120)) == std::future_status::ready;
  SliceJobRun run{readOutcome(widgets, logLines(testing::internal::GetCapturedStderr())), ended, {}};
  // The platform's listing: mingw's directory_iterator lists another folder
  // past 260 characters.
  run.files = platform::readFolderNames(jobDir).names;
  // Sorted so that tests compare against a fixed list whatever the listing order.
  std::sort(run.files.begin(), run.files.end());
  return run;
}

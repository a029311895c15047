#pragma once
// Shared helpers of the slicing tests: the private temporary folder, MP4
// fixtures made at test time with Debian's ffmpeg, and small waits.
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "loop_fixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

// The private folder this test process uses as TMPDIR (set up by main).
std::string privateTemp();

// A new empty folder inside privateTemp().
std::string makeTestDir(const std::string& name);

// Names of the tool copy folders ("ffmpeg…", "do3riz…") now in privateTemp().
std::vector<std::string> toolFolders();

// A 12-second H.264/AAC MP4 with a key frame every second, copied to path.
void makeVideo(const std::string& path);

// The same video with every duration in its header zeroed, so that ffmpeg
// describes it with "Duration: N/A".
void makeVideoWithoutDuration(const std::string& path);

// Runs Debian's ffmpeg quietly with these arguments, to make a fixture.
void runFixtureFfmpeg(const std::vector<std::string>& args);

// A short MP4 (about 2 s, 64x48, one key frame a second) made with Debian's
// ffmpeg from its encoder arguments for the video and/or the audio, e.g.
// {"-c:v", "libvpx-vp9"}; either list empty leaves that stream out.
void makeCodecVideo(const std::string& path, const std::vector<std::string>& video,
                    const std::vector<std::string>& audio);

// Whole 188-byte MPEG-TS packets as the segmenter starts a segment: a PAT,
// a PMT listing the streams (stream_type and the format identifier of a
// registration descriptor, or none), then `fill` null packets.
struct FakeTsStream {
  int streamType;
  std::string registration;
};
std::string tsSegment(const std::vector<FakeTsStream>& streams, int fill = 1);

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// Polls pred until true or the timeout; returns pred's last result.
bool waitUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Title and message of a dialog shown by showInformation/showError.
struct ShownDialog {
  std::string title;
  std::string message;
  bool operator==(const ShownDialog&) const = default;
};
void PrintTo(const ShownDialog& dialog, std::ostream* out);
ShownDialog describeDialog(const std::shared_ptr<toolkit::Dialog>& dialog);

// What a slicing job reports through, on a stand-in event thread; the
// upload button starts disabled, as a tap on the slicing button leaves it.
struct JobWidgets {
  EventThread loop;
  std::shared_ptr<toolkit::Window> window;
  std::shared_ptr<toolkit::ProgressBar> progress;
  std::shared_ptr<toolkit::Button> upload;
  JobWidgets();
};

// What the job left behind in those widgets, and its log.
struct JobOutcome {
  std::vector<std::string> log;
  double progress = 0;
  bool uploadDisabled = false;
  std::vector<ShownDialog> dialogs;
};
JobOutcome readOutcome(JobWidgets& widgets, std::vector<std::string> log);

// A whole slicing job run to its end (at most two minutes), with the log
// captured; "onDone" is logged when the job calls back.
struct SliceJobRun : JobOutcome {
  bool ended = false;
  std::vector<std::string> files;  // in the job folder, sorted (UTF-8 names)
};
SliceJobRun runSliceJob(const std::string& input, const std::string& jobDir);

// Log lines without their date and time prefix.
std::vector<std::string> logLines(const std::string& captured);

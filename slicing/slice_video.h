#pragma once
// The slicing job: cuts an MP4 video without re-encoding into an HLS package
// (playlist.m3u8 and segments %08d.ts numbered from 0, about 5 s each) in the
// job folder.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/widgets.h"
#include "toolkit/window.h"

namespace slicing {

// Starts the segmenter, probes the duration and hands the rest of the job to
// a reader on a new worker thread, then returns. Reports only through the
// progress bar, the dialogs, the upload button and onDone.
void sliceVideo(std::string inputPath, std::string jobDir,
                std::shared_ptr<toolkit::ProgressBar> sliceProgress, std::function<void()> onDone,
                std::shared_ptr<toolkit::Button> uploadButton,
                std::shared_ptr<toolkit::Window> mainWindow);

// The number of segments expected for a duration in seconds: duration / 5
// rounded up, 0 for no duration.
double estimateSegments(double duration);

// What the segmenter's output names start with: the job folder and "/", or
// nothing when the segmenter works inside a folder that holdsMuxerPattern.
std::string segmentPathPrefix(const std::string& jobDir);

// True when ffmpeg's HLS muxer would expand part of this folder's path as
// one of its own patterns ("%d", "%05d", "%v").
bool holdsMuxerPattern(std::string_view dir);

}  // namespace slicing

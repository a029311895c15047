#pragma once
// Carries a slicing job from the running segmenter to its end: progress from
// the segment files of the job folder it opens, the check of each segment it
// has closed, the verdict on the package (a completion or an error dialog,
// whatever way the segmenter ended), the clean-up and the job's completion
// callback.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/line_scanner.h"
#include "platform/process.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

namespace slicing {

void readSliceOutput(platform::LineScanner scanner, double segmentEstimate,
                     std::shared_ptr<toolkit::ProgressBar> sliceProgress,
                     std::chrono::steady_clock::time_point startTime, std::string jobDir,
                     std::shared_ptr<toolkit::Window> mainWindow,
                     std::shared_ptr<toolkit::Button> uploadButton,
                     std::function<void()> removeToolDir, platform::ChildProcess segmenter,
                     std::function<void()> onDone);

}  // namespace slicing

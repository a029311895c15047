#pragma once
// How a slicing job that failed tells the operator.
#include <memory>
#include <string>

#include "toolkit/widgets.h"
#include "toolkit/window.h"

namespace slicing {

// The bar back to 0, the job folder removed if nothing is in it, and the
// error dialog "❌ 视频切片失败" with the reason (when there is one) below.
void reportSliceFailure(const std::string& reason, const std::string& jobDir,
                        toolkit::ProgressBar& sliceProgress,
                        const std::shared_ptr<toolkit::Window>& mainWindow);

}  // namespace slicing

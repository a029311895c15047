#pragma once
// The standard logger (standard error, local date and time in front) and the
// trace channel (standard output). Both are safe to call from any thread and
// write each line in one piece.
#include <string_view>

namespace platform {

// Writes "YYYY/MM/DD HH:MM:SS " + text to standard error, adding a line end
// only where the text lacks one.
void logLine(std::string_view text);

// logLine, then ends the process with exit status 1 without any clean-up;
// while the tool closes (closing.h) the thread waits for the closing's end.
[[noreturn]] void logFatal(std::string_view text);

// Writes text and a line end to standard output.
void writeTrace(std::string_view text);

}  // namespace platform

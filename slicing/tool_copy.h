#pragma once
// A held program written out into a fresh private temporary folder for one
// use, and the function that removes that folder again.
#include <functional>
#include <string>

namespace slicing {

struct ToolCopy {
  std::string toolPath;                // absolute path of the runnable copy
  std::function<void()> removeToolDir; // removes the copy's folder and logs it
  std::string error;  // empty on success; else why (a full or unwritable temporary
                      // folder), and nothing of the copy is left
};

// Each call writes a new copy of ffmpeg into a new folder "ffmpeg" + digits
// inside the system's temporary folder; the path is absolute.
ToolCopy getFFmpegPath();
// The same for the storage client, in a folder "do3riz" + digits.
ToolCopy getDo3rizPath();

}  // namespace slicing

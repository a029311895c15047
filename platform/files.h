#pragma once
// Creating files and folders that must not exist yet.
#include <span>
#include <string>

namespace platform {

// Creates a new file with the given permission bits (less the umask), writes
// all the bytes and closes it. Returns empty on success, else the failed
// operation, the path and the system's reason.
std::string writeNewFile(const std::string& path, std::span<const unsigned char> bytes,
                         unsigned mode);

// Creates one folder with the given permission bits (less the umask); fails
// when it exists already or its parent is missing. Empty on success.
std::string makeDir(const std::string& path, unsigned mode);

}  // namespace platform

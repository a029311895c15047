#pragma once
// Writing this process's standard streams; creating files and folders that
// must not exist yet. Paths are UTF-8 text; files are binary, byte for byte.
#include <cstddef>
#include <span>
#include <string>

namespace platform {

enum class StandardStream { output, error };

// Writes all the bytes to standard output or standard error, again after an
// interruption or a short write, with no line-end translation. Empty on
// success, else the system's reason.
std::string writeStandardStream(StandardStream stream, std::span<const unsigned char> bytes);

// Creates a new file (failing when one exists) with the given permission bits
// (less the umask; on Windows only the owner's write bit counts, as "not
// read-only"), writes all the bytes and closes it. Returns empty on success,
// else the failed operation, the path and the system's reason.
std::string writeNewFile(const std::string& path, std::span<const unsigned char> bytes,
                         unsigned mode);

// Creates one folder with the given permission bits (less the umask; ignored
// on Windows); fails when it exists already or its parent is missing. Empty on
// success.
std::string makeDir(const std::string& path, unsigned mode);

// A name inside a folder, joined by the platform's separator ("/", on Windows
// a backslash).
std::string joinPath(const std::string& dir, const std::string& name);

}  // namespace platform

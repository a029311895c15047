#pragma once
// Reading and writing descriptors; creating files and folders that must not
// exist yet.
#include <sys/types.h>

#include <cstddef>
#include <span>
#include <string>

namespace platform {

// Creates a new file with the given permission bits (less the umask), writes
// all the bytes and closes it. Returns empty on success, else the failed
// operation, the path and the system's reason.
// Reads up to size bytes, again after an interruption: the count read, 0 at
// the end of the stream, -1 on a failed read (errno tells why).
ssize_t readSome(int fd, char* buffer, std::size_t size);

// Writes all the bytes, again after an interruption or a short write. Empty on
// success, else the system's reason.
std::string writeAll(int fd, std::span<const unsigned char> bytes);

std::string writeNewFile(const std::string& path, std::span<const unsigned char> bytes,
                         unsigned mode);

// Creates one folder with the given permission bits (less the umask); fails
// when it exists already or its parent is missing. Empty on success.
std::string makeDir(const std::string& path, unsigned mode);

}  // namespace platform

#pragma once
// Writing this process's standard streams; creating files and folders that
// must not exist yet. Paths are UTF-8 text; files are binary, byte for byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.h"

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

// Removes a folder only when it is empty (a folder with anything in it, or
// anything that is not a folder, stays). Empty on success.
std::string removeEmptyDir(const std::string& path);

// A name inside a folder, joined by the platform's separator ("/", on Windows
// a backslash).
std::string joinPath(const std::string& dir, const std::string& name);

// Opens a file for reading, in binary mode, not inherited by child
// processes. error holds "open PATH: reason" when it fails.
struct OpenedFile {
  UniqueFd fd;
  std::string error;
};
OpenedFile openFileForReading(const std::string& path);

// A whole file's bytes, read in binary mode; error holds "open PATH: reason"
// or "read PATH: reason" when it cannot be read, and then there are none.
struct FileBytes {
  std::string bytes;
  std::string error;
};
FileBytes readWholeFile(const std::string& path);

// Whether the path names a folder (following links).
bool isFolder(const std::string& path);
// Whether anything is at the path (following links).
bool pathExists(const std::string& path);

// The names in a folder, without "." and "..", in the order the system
// gives them; error holds "PATH: reason" when it cannot be read (missing,
// not a folder, no access), and then there are no names: never those of
// another folder.
struct FolderNames {
  std::vector<std::string> names;
  std::string error;
};
FolderNames readFolderNames(const std::string& path);

// What is at a path: the entry itself (a symbolic link, on Windows also a
// junction, counts as a link) or, when following, what it leads to.
enum class PathKind { missing, file, folder, link, fifo, socket, device, other };
struct PathInfo {
  PathKind kind = PathKind::missing;
  std::uint64_t size = 0;  // of a file
  std::string reason;      // why the path could not be examined (kind missing)
};
PathInfo examinePath(const std::string& path, bool followLinks);

// The length of an absolute path's root ("/"; on Windows also a drive's
// "C:/" or "C:\\"), 0 for a relative path.
std::size_t pathRootLength(std::string_view path);

// The path with "/" between its components: on Windows each backslash
// becomes "/" (a name holds none); elsewhere the path as it is.
std::string withForwardSlashes(std::string path);

// The user's home folder with "/" between components ("C:/Users/me" on
// Windows), or nothing when the environment names none.
std::optional<std::string> homeFolder();

// The roots of the drives, with "/" after the letter ("C:/", "D:/", ...),
// in letter order: on Windows; elsewhere none, "/" being the one root.
std::vector<std::string> listDriveRoots();

// An environment variable's value in UTF-8, or nothing when it is unset.
std::optional<std::string> readEnvironment(const std::string& name);

}  // namespace platform

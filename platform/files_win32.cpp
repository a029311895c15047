/*
 * Windows implementations of the same calls, working on the wide-character system interface. Each
 * UTF-8 path passes through toWidePath, and failures are worded through fileReason,
 * describeLastError or describeError. Files for reading are opened sharing read, write and delete,
 * and openFileForReading hands its handle to a C runtime descriptor so callers read it as on
 * POSIX. examinePath and readFolderNames use isLinkReparsePoint, isFolder and pathExists to tell
 * links and missing paths apart.
 */
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/files.h"
#include "platform/win32_support.h"

namespace platform {
namespace {

// The common reasons in the C runtime's words, as the std::filesystem calls
// these functions replace gave them; the system's own text for the rest.
std::string fileReason(DWORD code) {
  // Several not-found codes collapse to ENOENT's text, for example ERROR_BAD_NET_NAME for an
  // unreachable share; a sharing violation reads as permission denied.
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return std::strerror(EACCES);
    case ERROR_DIRECTORY:
      return std::strerror(ENOTDIR);
    default:
      return describeSystemError(code);
  }
}

// A symbolic link or a junction, not another kind of reparse point (a
// cloud placeholder, a deduplicated file), which stands for itself.
bool isLinkReparsePoint(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  // Only the reparse tag in dwReserved0 is needed, and FindExInfoBasic skips the short name.
  HANDLE search = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  return found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT;
}

std::uint64_t joinSize(DWORD high, DWORD low) { return static_cast<std::uint64_t>(high) << 32 | low; }

}  // namespace

std::string writeStandardStream(StandardStream stream, std::span<const unsigned char> bytes) {
  // 1 and 2 are the C runtime's descriptors for standard output and standard error.
  int fd = stream == StandardStream::output ? 1 : 2;
  // Binary, so that a line end stays one line feed.
  ::_setmode(fd, _O_BINARY);
  const unsigned char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // _write takes an unsigned count and returns int, so each call takes at most INT_MAX bytes: 3
    // GiB goes out in two or more calls. A negative result stops the loop with errno's text.
    int n = ::_write(fd, p, static_cast<unsigned>(left > INT_MAX ? INT_MAX : left));
    if (n < 0) return std::strerror(errno);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return "";
}

std::string writeNewFile(const std::string& path, std::span<const unsigned char> bytes,
                         unsigned mode) {
  // Only the owner's write bit 0200 is read: 0644 gives a normal file, 0444 a read-only one.
  DWORD attributes = (mode & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  // CREATE_NEW fails on an existing file, and share mode 0 keeps others from opening it until it
  // is closed.
  UniqueHandle file(::CreateFileW(toWidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes,
                                  nullptr));
  if (!file) return describeLastError("open " + path);
  const unsigned char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD wrote = 0;
    // WriteFile takes a DWORD count, so the bytes go out in pieces of at most 1 GiB.
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    if (!::WriteFile(file.get(), p, chunk, &wrote, nullptr)) return describeLastError("write " + path);
    p += wrote;
    left -= wrote;
  }
  // Released so the handle is closed once, here, with a failure reported.
  if (!::CloseHandle(file.release())) return describeLastError("close " + path);
  return "";
}

std::string makeDir(const std::string& path, unsigned) {
  if (!::CreateDirectoryW(toWidePath(path).c_str(), nullptr)) return describeLastError("mkdir " + path);
  return "";
}

std::string removeEmptyDir(const std::string& path) {
  if (!::RemoveDirectoryW(toWidePath(path).c_str())) return describeLastError("rmdir " + path);
  return "";
}

std::string joinPath(const std::string& dir, const std::string& name) {
  // A trailing separator of either kind is kept as it is: "C:\" and "x" give "C:\x", while
  // "C:\dir" and "x" give "C:\dir\x".
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) return dir + name;
  return dir + "\\" + name;
}

OpenedFile openFileForReading(const std::string& path) {
  OpenedFile out;
  // CreateFileW, which takes the extended-length form as it is; the handle
  // is not inherited (no security attributes).
  UniqueHandle file(::CreateFileW(toWidePath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    out.error = "open " + path + ": " + fileReason(::GetLastError());
    return out;
  }
  // On failure the handle is still held by file and is closed when it goes out of scope.
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    out.error = "open " + path + ": " + std::strerror(errno);
    return out;
  }
  file.release();  // the descriptor owns it now
  out.fd = UniqueFd(fd);
  return out;
}

FileBytes readWholeFile(const std::string& path) {
  UniqueHandle file(::CreateFileW(toWidePath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {"", "open " + path + ": " + fileReason(::GetLastError())};
  FileBytes out;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
      return {"", "read " + path + ": " + fileReason(::GetLastError())};
    }
    if (got == 0) return out;
    out.bytes.append(buffer, got);
  }
}

bool isFolder(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(toWidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool pathExists(const std::string& path) {
  return ::GetFileAttributesW(toWidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

FolderNames readFolderNames(const std::string& path) {
  FolderNames out;
  std::wstring pattern = toWidePath(path);
  // Adds a separator unless one ends the path, then "*" to match every name: "C:\dir" becomes
  // "C:\dir\*".
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                     nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD code = ::GetLastError();
    // Nothing matched: an empty folder (a drive's root has no "." either),
    // unless the path is no folder at all.
    if (code == ERROR_FILE_NOT_FOUND) {
      if (isFolder(path)) return out;
      // A file at the path gets ERROR_DIRECTORY and an empty path ERROR_PATH_NOT_FOUND, so the
      // message tells the two apart.
      code = pathExists(path) ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND;
    }
    out.error = describeError(path, code);
    return out;
  }
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") out.names.push_back(fromWide(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return out;
}

PathInfo examinePath(const std::string& path, bool followLinks) {
  PathInfo info;
  std::wstring wide = toWidePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Reads the entry itself, so a link's own attributes come back here, not its target's.
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    info.reason = fileReason(::GetLastError());
    return info;
  }
  DWORD attributes = data.dwFileAttributes;
  std::uint64_t size = joinSize(data.nFileSizeHigh, data.nFileSizeLow);
  // Any other entry, a non-link reparse point included, is described by its own attributes
  // whatever followLinks says.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && isLinkReparsePoint(wide)) {
    if (!followLinks) {
      // A link reports size 0, because info.size is not set on this path.
      info.kind = PathKind::link;
      return info;
    }
    // What the link leads to: the file or folder that opening it reaches.
    UniqueHandle target(::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION reached;
    // Opening with backup semantics reaches folders too; a dangling link fails here and comes back
    // as missing with the reason.
    if (!target || !::GetFileInformationByHandle(target.get(), &reached)) {
      info.reason = fileReason(::GetLastError());
      return info;
    }
    attributes = reached.dwFileAttributes;
    size = joinSize(reached.nFileSizeHigh, reached.nFileSizeLow);
  }
  info.size = size;
  // Past this point only folder, device or file are reported, with the size kept for each of them.
  info.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::folder
              : (attributes & FILE_ATTRIBUTE_DEVICE)  ? PathKind::device
                                                      : PathKind::file;
  return info;
}

std::size_t pathRootLength(std::string_view path) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  // A leading slash or backslash is a one-byte root: "/x" gives 1, "C:\x" gives 3 and "C:x" gives
  // 0.
  if (!path.empty() && separator(path[0])) return 1;
  bool letter = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return letter && path[1] == ':' && separator(path[2]) ? 3 : 0;
}

std::string withForwardSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::optional<std::string> homeFolder() {
  std::optional<std::string> home = readEnvironment("USERPROFILE");
  // An empty USERPROFILE counts as unset.
  if (!home || home->empty()) return std::nullopt;
  return withForwardSlashes(*home);
}

std::optional<std::string> readEnvironment(const std::string& name) {
  const wchar_t* value = ::_wgetenv(toWide(name).c_str());
  if (!value) return std::nullopt;
  return fromWide(value);
}

}  // namespace platform

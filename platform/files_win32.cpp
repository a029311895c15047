#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/files.h"
#include "platform/win32_support.h"

namespace platform {

std::string writeStandardStream(StandardStream stream, std::span<const unsigned char> bytes) {
  int fd = stream == StandardStream::output ? 1 : 2;
  // Binary, so that a line end stays one line feed.
  ::_setmode(fd, _O_BINARY);
  const unsigned char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    int n = ::_write(fd, p, static_cast<unsigned>(left > INT_MAX ? INT_MAX : left));
    if (n < 0) return std::strerror(errno);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return "";
}

std::string writeNewFile(const std::string& path, std::span<const unsigned char> bytes,
                         unsigned mode) {
  DWORD attributes = (mode & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  UniqueHandle file(::CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes,
                                  nullptr));
  if (!file) return describeLastError("open " + path);
  const unsigned char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD wrote = 0;
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    if (!::WriteFile(file.get(), p, chunk, &wrote, nullptr)) return describeLastError("write " + path);
    p += wrote;
    left -= wrote;
  }
  if (!::CloseHandle(file.release())) return describeLastError("close " + path);
  return "";
}

std::string makeDir(const std::string& path, unsigned) {
  if (!::CreateDirectoryW(toWide(path).c_str(), nullptr)) return describeLastError("mkdir " + path);
  return "";
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) return dir + name;
  return dir + "\\" + name;
}

OpenedFile openFileForReading(const std::string& path) {
  OpenedFile out;
  int fd = ::_wopen(toWide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    out.error = "open " + path + ": " + std::strerror(errno);
  } else {
    out.fd = UniqueFd(fd);
  }
  return out;
}

bool isFolder(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(toWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool pathExists(const std::string& path) {
  return ::GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

FolderNames readFolderNames(const std::string& path) {
  FolderNames out;
  std::wstring pattern = toWide(path);
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                     nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD code = ::GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) out.error = describeError(path, code);
    return out;
  }
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") out.names.push_back(fromWide(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return out;
}

std::size_t pathRootLength(std::string_view path) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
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
  if (!home || home->empty()) return std::nullopt;
  return withForwardSlashes(*home);
}

std::optional<std::string> readEnvironment(const std::string& name) {
  const wchar_t* value = ::_wgetenv(toWide(name).c_str());
  if (!value) return std::nullopt;
  return fromWide(value);
}

}  // namespace platform

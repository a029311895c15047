/*
 * Converts text between UTF-8 and UTF-16 for Windows calls, rewrites drive and UNC paths into the
 * extended-length "\\?\" form, and turns system error codes into text. toWidePath and
 * describeSystemError both build on the two converters.
 */
#include "platform/win32_support.h"

namespace platform {

std::wstring toWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call, given no buffer, returns the count of UTF-16 units, and the second fills a
  // string of that size. The length is passed explicitly, so no terminator is counted.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string fromWide(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

std::wstring toWidePath(std::string_view utf8) {
  std::wstring path = toWide(utf8);
  auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  // At least three characters are needed, so "C:\x" qualifies while the drive-relative "C:x" keeps
  // its form.
  bool letter = path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
  bool drive = letter && path[1] == L':' && separator(path[2]);
  // Two separators followed by something else mark a UNC path such as "\\server\share".
  bool unc = path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
  if (!drive && !unc) return path;
  // Paths already in "\\?\" or "\\.\" form pass through unchanged.
  if (unc && (path[2] == L'?' || path[2] == L'.') && (path.size() == 3 || separator(path[3]))) return path;
  // The ordinary form's own resolution; it has no length limit of its own.
  DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  DWORD n = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  // A result at or above the buffer size means the path grew between the two calls, so the
  // unconverted path is returned.
  if (n == 0 || n >= size) return path;
  full.resize(n);
  // "\\server\share\…" becomes "\\?\UNC\server\share\…".
  return unc ? L"\\\\?\\UNC" + full.substr(1) : L"\\\\?\\" + full;
}

std::string describeSystemError(DWORD code) {
  wchar_t* message = nullptr;
  DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string reason;
  if (n > 0 && message) {
    std::wstring_view text(message, n);
    // Drops the trailing line break, blanks and full stop of the system text.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.'))
      text.remove_suffix(1);
    reason = fromWide(text);
  } else {
    reason = "error " + std::to_string(code);
  }
  // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text, which LocalFree releases.
  if (message) ::LocalFree(message);
  return reason;
}

}  // namespace platform

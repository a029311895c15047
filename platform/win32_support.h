#pragma once
// Shared by the *_win32.cpp files only: text at the Windows boundary (UTF-8
// inside, UTF-16 at every call), error descriptions and handle ownership.
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/read_stream.h"

namespace platform {

std::wstring toWide(std::string_view utf8);
std::string fromWide(std::wstring_view utf16);

// A path for the system's file calls. An absolute one (C:\… or
// \\server\share\…, either slash) in the extended-length form, \\?\C:\… or
// \\?\UNC\server\share\…, resolved first as the system resolves the ordinary
// form (separators, "." and ".."), since the extended form is taken as it
// is: so it reaches past 260 characters without a manifest entry. Relative
// and drive-relative paths and those already in a \\?\ or \\.\ form stay as
// they are. Texts shown or handed to other programs keep the ordinary form.
std::wstring toWidePath(std::string_view utf8);

// The system's message for the error code, in UTF-8 and without the
// trailing line end and full stop Windows adds.
std::string describeSystemError(DWORD code);
// "op: reason" with that message.
inline std::string describeError(const std::string& op, DWORD code) {
  return op + ": " + describeSystemError(code);
}
inline std::string describeLastError(const std::string& op) { return describeError(op, ::GetLastError()); }

// Owns one handle and closes it.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  HANDLE release() { return std::exchange(h_, nullptr); }
  void reset(HANDLE h = nullptr) {
    if (h_) ::CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

ReadStream makeHandleReadStream(UniqueHandle handle);

}  // namespace platform

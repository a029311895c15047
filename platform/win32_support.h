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

// "op: reason" with the system's message for the error code, in UTF-8 and
// without the trailing line end and full stop Windows adds.
std::string describeError(const std::string& op, DWORD code);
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

/*
 * Windows side of ReadOnlyFile, with the HANDLE kept in native_ as an integer. open shares read,
 * write and delete access, so other programs may still change the file while it is held. The stamp
 * comes from the handle's file information, with the write time moved to the 1970-based count, and
 * reads pass their offset in an OVERLAPPED on the handle so no file position is shared. The end of
 * the file reads as 0, as on POSIX.
 */
#include <windows.h>

#include "platform/win32_support.h"
#include "read_only_file.h"

namespace {

using platform::describeSystemError;

// The closed value -1 has the same bits as INVALID_HANDLE_VALUE.
HANDLE handleOf(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

}  // namespace

std::string ReadOnlyFile::open(const std::filesystem::path& path) {
  close();
  // In the extended-length form, so that a job folder past 260 characters
  // is read too.
  HANDLE h = ::CreateFileW(platform::toWidePath(utf8FromPath(path)).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  // Failure leaves native_ closed, because open closed any earlier handle first.
  if (h == INVALID_HANDLE_VALUE) return describeSystemError(::GetLastError());
  native_ = reinterpret_cast<std::intptr_t>(h);
  return "";
}

FileStampResult ReadOnlyFile::readStamp() const {
  FileStampResult result;
  BY_HANDLE_FILE_INFORMATION info{};
  // Pipes and character devices are refused before their file information is asked for.
  if (::GetFileType(handleOf(native_)) != FILE_TYPE_DISK) {
    result.error = "not a regular file";
    return result;
  }
  if (!::GetFileInformationByHandle(handleOf(native_), &info)) {
    result.error = describeSystemError(::GetLastError());
    return result;
  }
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    result.error = "not a regular file";
    return result;
  }
  // FILETIME counts 100 ns ticks since 1601; the stamp counts from 1970.
  std::int64_t ticks = (static_cast<std::int64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                        info.ftLastWriteTime.dwLowDateTime) -
                       116444736000000000LL;
  // Splits ticks into seconds and nanoseconds: 15,000,000 ticks give 1 second and 5,000,000 × 100
  // = 500,000,000 ns.
  result.stamp = {static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow, ticks / 10000000,
                  ticks % 10000000 * 100};
  return result;
}

std::ptrdiff_t ReadOnlyFile::readAt(std::uint64_t offset, void* buffer, std::size_t size, std::string* error) const {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  // ReadFile takes a DWORD count, so one call reads at most 1 GiB; a larger request comes back
  // short and the caller reads again.
  DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!::ReadFile(handleOf(native_), buffer, want, &got, &at)) {
    DWORD code = ::GetLastError();
    // Reading at or past the end fails with this code on a read with an offset; it is returned as
    // 0, the end of the file.
    if (code == ERROR_HANDLE_EOF) return 0;
    if (error) *error = describeSystemError(code);
    return -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

void ReadOnlyFile::close() {
  if (native_ != closed) ::CloseHandle(handleOf(std::exchange(native_, closed)));
}

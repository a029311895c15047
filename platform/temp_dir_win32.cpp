/*
 * Gives the Windows temporary root and makes private folders in it, drawing random names and
 * handing each attempt to createRecorded so that a made folder is recorded for removeLiveTempDirs.
 */
#include <cstdint>
#include <random>

#include "platform/temp_dir.h"
#include "platform/win32_support.h"

namespace platform {

std::string tempRoot() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
  // A count above MAX_PATH means the buffer was too small, so the root comes back empty rather
  // than cut short.
  std::wstring root(buffer, n > MAX_PATH ? 0 : n);
  if (!root.empty() && root.back() == L'\\') root.pop_back();
  return fromWide(root);
}

TempDirResult makeTempDir(std::string_view prefix) {
  std::string root = tempRoot() + "\\";
  std::random_device random;
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string path = root + std::string(prefix) + std::to_string(std::uint32_t(random()));
    // Fails on an existing name, so no other caller's folder is ever reused.
    DWORD error = 0;
    auto create = [&] {
      if (::CreateDirectoryW(toWide(path).c_str(), nullptr)) return true;
      error = ::GetLastError();
      return false;
    };
    if (createRecorded(path, create)) return {TempDir(path), ""};
    // Only a name that exists already draws again; any other failure ends the attempts.
    if (error != ERROR_ALREADY_EXISTS) return {TempDir(), describeError("mkdir " + path, error)};
  }
  return {TempDir(), describeError("mkdirtemp " + root + std::string(prefix) + "*", ERROR_ALREADY_EXISTS)};
}

}  // namespace platform

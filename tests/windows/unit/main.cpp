// Runs the Windows unit tests with the temporary folder (TMP and TEMP, which
// GetTempPathW reads) pointing at a private folder, so that the tool copies
// a test makes can be seen and counted.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  wchar_t outer[MAX_PATH + 1];
  DWORD n = ::GetTempPathW(MAX_PATH + 1, outer);
  std::filesystem::path dir = std::filesystem::path(std::wstring(outer, n)) /
                              (L"sliventa-windows-tests-" + std::to_wstring(::GetCurrentProcessId()));
  std::filesystem::remove_all(dir);
  if (!std::filesystem::create_directory(dir)) return 2;
  ::SetEnvironmentVariableW(L"TMP", dir.c_str());
  ::SetEnvironmentVariableW(L"TEMP", dir.c_str());
  // support.cpp's privateTemp() reads TMPDIR through the C runtime.
  ::_wputenv_s(L"TMPDIR", dir.generic_wstring().c_str());
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(dir);
  return result;
}

#include <windows.h>
#include <shellapi.h>

#include "args_child.h"

namespace {

std::string toUtf8(const wchar_t* wide) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), n, nullptr, nullptr);
  text.pop_back();  // the terminating null
  return text;
}

}  // namespace

// The narrow argv went through the ANSI code page; the wide command line,
// split by the shell's rules, is what the parent meant.
std::vector<std::string> childArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(toUtf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

std::string ownPath(char**) {
  wchar_t path[32768];
  DWORD n = ::GetModuleFileNameW(nullptr, path, 32768);
  path[n < 32768 ? n : 0] = L'\0';
  return toUtf8(path);
}

unsigned long ownPid() { return ::GetCurrentProcessId(); }

std::vector<std::string> signalReport() { return {}; }

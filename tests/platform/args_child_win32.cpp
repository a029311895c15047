#include <windows.h>
#include <shellapi.h>

#include "args_child.h"

// The narrow argv went through the ANSI code page; the wide command line,
// split by the shell's rules, is what the parent meant.
std::vector<std::string> childArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
    arg.pop_back();  // the terminating null
    args.push_back(arg);
  }
  ::LocalFree(wide);
  return args;
}

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cstdio>

#include "program_arguments.h"
#include "read_only_file.h"

// main's argv went through the ANSI code page and lost what it cannot hold;
// the wide command line has every character.
std::vector<std::string> takeProgramArguments(int, char**) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i) args.push_back(utf8FromPath(std::filesystem::path(wide[i])));
  if (wide) ::LocalFree(wide);
  return args;
}

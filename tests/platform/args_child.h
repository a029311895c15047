#pragma once
// The test child's view of its own arguments, without the program name, in
// UTF-8: argv on POSIX, CommandLineToArgvW of the command line on Windows.
#include <string>
#include <vector>

std::vector<std::string> childArguments(int argc, char** argv);

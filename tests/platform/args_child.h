#pragma once
// The test child's view of its own arguments, without the program name, in
// UTF-8: argv on POSIX, CommandLineToArgvW of the command line on Windows.
#include <string>
#include <vector>

std::vector<std::string> childArguments(int argc, char** argv);

// This program's own path and process id.
std::string ownPath(char** argv);
unsigned long ownPid();

// How this process handles signals, one line each: "sigpipe:" and "default"
// or "other", then "blocked:" and the numbers of the blocked signals. None
// on Windows.
std::vector<std::string> signalReport();

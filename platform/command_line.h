#pragma once
// The command line of a Windows child process, built from its argument list.
#include <string>
#include <vector>

namespace platform {

// Joins the arguments, separated by one blank, so that CommandLineToArgvW
// (and the C runtime's own parser) splits the text back into exactly these
// arguments: an argument that is empty or holds a blank, tab, line feed,
// vertical tab or quote goes in quotes, with backslashes doubled before a
// quote (escaped) and before the closing quote. args[0], the program, is
// always quoted and taken as it is, since Windows reads it up to the next
// quote without escapes (a path holds no quote).
std::string buildCommandLine(const std::vector<std::string>& args);

}  // namespace platform

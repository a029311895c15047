#pragma once
// The program's arguments in UTF-8, without the program's own name, and its
// standard streams set to pass bytes as they are (no CR LF translation).
#include <string>
#include <vector>

std::vector<std::string> takeProgramArguments(int argc, char** argv);

#include "args_child.h"

std::vector<std::string> childArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

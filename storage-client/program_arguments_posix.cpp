/*
 * Copies argv past the program name; argc 0 gives no arguments.
 */
#include "program_arguments.h"

std::vector<std::string> takeProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

/*
 * Builds a Windows command line: the program path goes in quotes as given, and each later argument
 * follows one blank, quoted and escaped only when it needs it.
 */
#include "platform/command_line.h"

namespace platform {
namespace {

void appendQuoted(std::string& line, const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += arg;
    return;
  }
  line.push_back('"');
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only directly before a quote.
    line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    line.push_back(c);
    backslashes = 0;
  }
  line.append(2 * backslashes, '\\');
  line.push_back('"');
}

}  // namespace

std::string buildCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i == 0) {
      line = "\"" + args[0] + "\"";
      continue;
    }
    line.push_back(' ');
    appendQuoted(line, args[i]);
  }
  return line;
}

}  // namespace platform

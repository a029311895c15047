/*
 * Stores the settings that start uses; setEnv keeps one entry per name, so setting a name again
 * replaces its earlier value.
 */
#include "platform/process.h"

namespace platform {

void ChildProcess::setWorkingDir(std::string dir) { workingDir_ = std::move(dir); }

void ChildProcess::setEnv(std::string name, std::string value) {
  for (auto& [n, v] : env_) {
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  env_.emplace_back(std::move(name), std::move(value));
}

}  // namespace platform

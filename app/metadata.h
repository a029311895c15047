#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "toolkit/resource.h"

// The application's packaging data. The GUI layer has no registry of its own
// for it, so the tool keeps the record and gives the icon to its window.
struct AppMetadata {
  std::string ID;
  std::string Name;
  std::string Version;
  int64_t Build = 0;
  toolkit::StaticResource Icon;
  bool Release = false;
  std::map<std::string, std::string> Custom;
};

const AppMetadata& appMetadata();

#pragma once

#include <string>
#include <vector>

// What one `do3riz cp LOCAL us3://BUCKET/PREFIX -r ...` run is asked to do.
struct CopyOptions {
  std::string localPath;
  std::string bucket;
  std::string prefix;  // no leading or trailing '/'; may be empty
  int parallel = 10;
  std::string accessKey;
  std::string secretKey;
  std::string endpoint;  // host name, or a full http(s)://host:port base
};

struct CopyOptionsResult {
  CopyOptions options;
  bool helpRequested = false;
  std::string error;  // empty on success; never contains the secret key
};

// Parses the arguments after the program name.
CopyOptionsResult parseCopyOptions(const std::vector<std::string>& args);

std::string usageText();

#pragma once

#include <string>
#include <string_view>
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
  std::string baseUrl;   // the endpoint checked and written out in full
};

struct CopyOptionsResult {
  CopyOptions options;
  bool helpRequested = false;
  std::string error;  // empty on success; never contains the secret key
};

// Keys the caller takes from elsewhere than the command line (the
// environment), used where the matching flag is absent.
struct KeyDefaults {
  std::string accessKey;
  std::string secretKey;
};

// The environment variables that carry the keys, so that they need not stand
// on a command line that every local user can read.
inline constexpr const char* accessKeyVariable = "DO3RIZ_ACCESS_KEY";
inline constexpr const char* secretKeyVariable = "DO3RIZ_SECRET_KEY";

// Parses the arguments after the program name; a flag wins over its default.
CopyOptionsResult parseCopyOptions(const std::vector<std::string>& args, const KeyDefaults& defaults = {});

std::string usageText();

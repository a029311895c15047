#pragma once
#include <string>

namespace platform {

// A parsed web address. Only what the tool needs: the parts and the text.
struct Url {
  std::string scheme;
  std::string host;  // with the port, if any
  std::string path;  // with query and fragment, if any
  std::string text;  // the address as given
};

struct UrlResult {
  Url url;
  std::string error;  // empty on success
};

// Parses an absolute address "scheme://host[:port][/path...]" or
// "scheme:opaque". Rejects control characters, blanks and a missing scheme.
UrlResult parseUrl(const std::string& text);

}  // namespace platform

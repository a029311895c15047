/*
 * Splits an absolute address into scheme, host and path after rejecting control characters and
 * blanks, reporting failure as error text.
 */
#include "platform/url.h"

#include <cctype>

namespace platform {

UrlResult parseUrl(const std::string& text) {
  auto fail = [&](const std::string& why) {
    return UrlResult{{}, "parse \"" + text + "\": " + why};
  };
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return fail("invalid control character in URL");
    if (c == ' ') return fail("invalid character \" \" in URL");
  }
  auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return fail("missing protocol scheme");
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = text[i];
    // A scheme starts with a letter, and later characters may also be digits, '+', '-' or '.';
    // anything else before the first colon gets this message.
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return fail("first path segment in URL cannot contain colon");
  }
  Url url;
  url.text = text;
  for (size_t i = 0; i < colon; ++i) url.scheme.push_back(char(std::tolower((unsigned char)text[i])));
  std::string rest = text.substr(colon + 1);
  if (rest.rfind("//", 0) == 0) {
    auto end = rest.find_first_of("/?#", 2);
    url.host = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    url.path = end == std::string::npos ? "" : rest.substr(end);
    if (auto close = url.host.find(']'); url.host.find('[') == 0 && close == std::string::npos)
      return fail("missing ']' in host");
  } else {
    url.path = rest;
  }
  return {url, ""};
}

}  // namespace platform

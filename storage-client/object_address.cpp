#include "object_address.h"

#include <algorithm>
#include <cctype>

namespace {

bool isUnreserved(unsigned char c) {
  return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::string encodeKeyPath(std::string_view key) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(key.size());
  for (char ch : key) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '/' || (c < 0x80 && isUnreserved(c))) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

std::string objectKey(std::string_view prefix, std::string_view relativePath) {
  if (prefix.empty()) return std::string(relativePath);
  std::string key(prefix);
  key += '/';
  key += relativePath;
  return key;
}

std::string endpointBaseUrl(std::string_view endpoint) {
  std::string base;
  if (endpoint.starts_with("http://") || endpoint.starts_with("https://")) {
    base = endpoint;
  } else {
    base = "https://";
    base += endpoint;
  }
  while (base.ends_with('/')) base.pop_back();
  return base;
}

std::string objectUrl(std::string_view baseUrl, std::string_view bucket, std::string_view key) {
  std::string url(baseUrl);
  url += '/';
  url += encodeKeyPath(bucket);
  url += '/';
  url += encodeKeyPath(key);
  return url;
}

std::string_view contentTypeFor(std::string_view fileName) {
  if (endsWithNoCase(fileName, ".m3u8")) return "application/vnd.apple.mpegurl";
  if (endsWithNoCase(fileName, ".ts")) return "video/mp2t";
  return "application/octet-stream";
}

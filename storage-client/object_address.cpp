/*
 * Turns the command's parts into S3 addresses. parseEndpoint checks the --endpoint text with
 * libcurl's URL parser and reduces it to a base URL of scheme, host, optional port and path.
 * objectKey joins the prefix and a relative path into a key, and objectUrl percent-encodes the
 * bucket and key into a path-style URL under that base. contentTypeFor picks a Content-Type from
 * the file name's ending alone.
 */
#include "object_address.h"

#include <algorithm>
#include <cctype>

#include "curl_handles.h"

namespace {

// Callers pass only bytes below 0x80, so this sees ASCII only.
bool isUnreserved(unsigned char c) {
  return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

// Compares the tail ASCII-case-insensitively; a suffix longer than the text never matches.
bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

// Upper-case hex; every byte of 0x80 or more is encoded whatever the locale, so "a b/ü" (ü as the
// UTF-8 bytes C3 BC) becomes "a%20b/%C3%BC", and '/' stays so key segments remain path segments.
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

// An empty prefix gives the relative path alone, with no leading '/'.
std::string objectKey(std::string_view prefix, std::string_view relativePath) {
  if (prefix.empty()) return std::string(relativePath);
  std::string key(prefix);
  key += '/';
  key += relativePath;
  return key;
}

EndpointResult parseEndpoint(std::string_view endpoint) {
  EndpointResult result;
  // Returns a copy of result with the error set and baseUrl still empty.
  auto refuse = [&](const char* why) {
    result.error = std::string("--endpoint ") + why;
    return result;
  };
  if (endpoint.find_first_of(" \t\r\n") != std::string_view::npos) return refuse("must not contain white space");
  bool bareHost = endpoint.find("://") == std::string_view::npos;
  std::string text = bareHost ? "https://" + std::string(endpoint) : std::string(endpoint);

  UrlHandle url(curl_url());
  if (!url) return refuse("cannot be parsed: out of memory");
  // Unknown schemes are parsed rather than rejected by curl, so the scheme check below gives this
  // program's own message.
  CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (code == CURLUE_NO_HOST) return refuse("names no host");
  if (code != CURLUE_OK) return refuse((std::string("is not an address: ") + curl_url_strerror(code)).c_str());
  // An empty UrlPart when curl reports the part as absent.
  auto part = [&](CURLUPart which) {
    char* value = nullptr;
    return curl_url_get(url.get(), which, &value, 0) == CURLUE_OK ? UrlPart(value) : UrlPart();
  };

  UrlPart scheme = part(CURLUPART_SCHEME);
  std::string schemeText = scheme ? scheme.get() : "";
  std::transform(schemeText.begin(), schemeText.end(), schemeText.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (schemeText != "http" && schemeText != "https") return refuse("must be a host name or an http(s):// address");
  if (part(CURLUPART_USER) || part(CURLUPART_PASSWORD) || part(CURLUPART_OPTIONS)) {
    return refuse("must not hold a user name or password");
  }
  if (part(CURLUPART_QUERY)) return refuse("must not hold a query ('?')");
  if (part(CURLUPART_FRAGMENT)) return refuse("must not hold a fragment ('#')");
  UrlPart host = part(CURLUPART_HOST);
  if (!host || *host.get() == '\0') return refuse("names no host");
  UrlPart path = part(CURLUPART_PATH);
  std::string pathText = path ? path.get() : "";
  while (pathText.ends_with('/')) pathText.pop_back();
  if (bareHost && !pathText.empty()) return refuse("must be a host name or an http(s):// address");

  result.baseUrl = schemeText + "://" + host.get();
  // A port appears only when the endpoint named one; the scheme's default is not added.
  if (UrlPart port = part(CURLUPART_PORT)) result.baseUrl += std::string(":") + port.get();
  result.baseUrl += pathText;
  return result;
}

std::string objectUrl(std::string_view baseUrl, std::string_view bucket, std::string_view key) {
  std::string url(baseUrl);
  url += '/';
  // The bucket is encoded the same way as the key.
  url += encodeKeyPath(bucket);
  url += '/';
  url += encodeKeyPath(key);
  return url;
}

std::string_view contentTypeFor(std::string_view fileName) {
  // Checked in this order on the name's ending, ignoring case: ".M3U8" and ".TS" match, and every
  // other name gets application/octet-stream.
  if (endsWithNoCase(fileName, ".m3u8")) return "application/vnd.apple.mpegurl";
  if (endsWithNoCase(fileName, ".ts")) return "video/mp2t";
  return "application/octet-stream";
}

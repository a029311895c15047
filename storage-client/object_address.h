#pragma once

#include <string>
#include <string_view>

// Percent-encodes every byte of a key except the unreserved characters and
// '/', as the S3 canonical URI expects (so the path curl sends and the path
// it signs are the same text).
std::string encodeKeyPath(std::string_view key);

// PREFIX + "/" + relative path, or the relative path alone without a prefix.
std::string objectKey(std::string_view prefix, std::string_view relativePath);

struct EndpointResult {
  std::string baseUrl;  // scheme://host[:port][/path], the scheme in lower case, no trailing '/'
  std::string error;    // empty on success; never repeats the endpoint (it may hold a password)
};

// "https://HOST[:PORT]" for a bare host name; an http:// or https:// address
// (scheme in any case) as given. User names, passwords, queries, fragments
// and empty hosts are refused, and so is a path after a bare host name.
EndpointResult parseEndpoint(std::string_view endpoint);

// Path-style address of one object: BASE/BUCKET/KEY.
std::string objectUrl(std::string_view baseUrl, std::string_view bucket, std::string_view key);

std::string_view contentTypeFor(std::string_view fileName);

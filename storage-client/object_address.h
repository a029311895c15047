#pragma once

#include <string>
#include <string_view>

// Percent-encodes every byte of a key except the unreserved characters and
// '/', as the S3 canonical URI expects (so the path curl sends and the path
// it signs are the same text).
std::string encodeKeyPath(std::string_view key);

// PREFIX + "/" + relative path, or the relative path alone without a prefix.
std::string objectKey(std::string_view prefix, std::string_view relativePath);

// "https://HOST" for a bare host name; an http:// or https:// endpoint as
// given, without a trailing '/'.
std::string endpointBaseUrl(std::string_view endpoint);

// Path-style address of one object: BASE/BUCKET/KEY.
std::string objectUrl(std::string_view baseUrl, std::string_view bucket, std::string_view key);

std::string_view contentTypeFor(std::string_view fileName);

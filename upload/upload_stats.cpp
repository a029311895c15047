#include "upload/upload_stats.h"

#include <re2/re2.h>

#include <charconv>

namespace upload {
namespace {

// The client's output is taken byte for byte, whatever its encoding; every
// pattern is plain ASCII.
RE2::Options byteOptions() {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  return options;
}

re2::StringPiece piece(std::string_view text) { return {text.data(), text.size()}; }

struct ParsedCount {
  std::int64_t value = 0;
  std::string error;
};

// A run of decimal digits as a signed 64-bit integer; leading zeros are fine.
ParsedCount parseCount(re2::StringPiece digits) {
  ParsedCount parsed;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed.value);
  if (ec != std::errc() || end != digits.data() + digits.size()) {
    parsed.value = 0;
    parsed.error = "parsing \"" + std::string(digits.data(), digits.size()) + "\": value out of range";
  }
  return parsed;
}

}  // namespace

TotalValue extractTotalValue(std::string_view text) {
  static const RE2 total(R"(Total:(\d+))", byteOptions());
  re2::StringPiece digits;
  if (!RE2::PartialMatch(piece(text), total, &digits)) return {200, "no total found in the text"};
  ParsedCount count = parseCount(digits);
  if (!count.error.empty()) return {0, count.error};
  return {static_cast<double>(count.value), ""};
}

UploadStatsResult parseUploadStats(std::string_view text) {
  static const RE2 successed(R"((\d+) Successed)", byteOptions());
  static const RE2 failed(R"((\d+) Failed)", byteOptions());
  static const RE2 totalSize(R"(Size: ([\d.]+ MB))", byteOptions());
  static const RE2 averageSpeed(R"(Average speed  ([\d.]+ MB/s))", byteOptions());
  static const RE2 elapsed(R"(Elapsed\s*:\s*([\d.]+)s)", byteOptions());

  UploadStats stats;
  re2::StringPiece capture;
  if (RE2::PartialMatch(piece(text), successed, &capture)) {
    ParsedCount count = parseCount(capture);
    if (!count.error.empty()) return {std::nullopt, "error parsing successed number: " + count.error};
    stats.Successed = count.value;
  }
  if (RE2::PartialMatch(piece(text), failed, &capture)) {
    ParsedCount count = parseCount(capture);
    if (!count.error.empty()) return {std::nullopt, "error parsing failed number: " + count.error};
    stats.Failed = count.value;
  }
  if (RE2::PartialMatch(piece(text), totalSize, &capture)) stats.TotalSize = capture.as_string();
  if (RE2::PartialMatch(piece(text), averageSpeed, &capture)) stats.AverageSpeed = capture.as_string();
  if (RE2::PartialMatch(piece(text), elapsed, &capture)) stats.Elapsed = capture.as_string();
  return {stats, ""};
}

}  // namespace upload

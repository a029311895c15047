#include "upload/upload_stats.h"

#include <re2/re2.h>

#include "platform/format.h"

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

platform::ParsedInt64 parseCount(re2::StringPiece digits) {
  return platform::parseInt64({digits.data(), digits.size()});
}

}  // namespace

TotalValue extractTotalValue(std::string_view text) {
  static const RE2 total(R"(Total:(\d+))", byteOptions());
  re2::StringPiece digits;
  if (!RE2::PartialMatch(piece(text), total, &digits)) return {200, "no total found in the text"};
  platform::ParsedInt64 count = parseCount(digits);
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
    platform::ParsedInt64 count = parseCount(capture);
    if (!count.error.empty()) return {std::nullopt, "error parsing successed number: " + count.error};
    stats.Successed = count.value;
  }
  if (RE2::PartialMatch(piece(text), failed, &capture)) {
    platform::ParsedInt64 count = parseCount(capture);
    if (!count.error.empty()) return {std::nullopt, "error parsing failed number: " + count.error};
    stats.Failed = count.value;
  }
  if (RE2::PartialMatch(piece(text), totalSize, &capture)) stats.TotalSize = capture.as_string();
  if (RE2::PartialMatch(piece(text), averageSpeed, &capture)) stats.AverageSpeed = capture.as_string();
  if (RE2::PartialMatch(piece(text), elapsed, &capture)) stats.Elapsed = capture.as_string();
  return {stats, ""};
}

}  // namespace upload

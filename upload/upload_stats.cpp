/*
 * Pulls numbers out of the storage client's text with RE2 patterns, each compiled once as a
 * function static. extractTotalValue reads the running count and parseUploadStats searches
 * separately for each summary item. durationSeconds converts the elapsed time, summing whole
 * nanoseconds through addNanoseconds and writing them back through secondsText, so no floating
 * point enters.
 */
#include "upload/upload_stats.h"

#include <re2/re2.h>

#include "platform/format.h"

namespace upload {
namespace {

// The client's output is taken byte for byte, whatever its encoding; every
// pattern is plain ASCII.
RE2::Options byteOptions() {
  RE2::Options options;
  // With Latin-1 each byte is one character, so output that is not valid UTF-8 still matches and
  // the escaped byte pairs in the patterns match byte for byte.
  options.set_encoding(RE2::Options::EncodingLatin1);
  return options;
}

re2::StringPiece piece(std::string_view text) { return {text.data(), text.size()}; }

platform::ParsedInt64 parseCount(re2::StringPiece digits) {
  return platform::parseInt64({digits.data(), digits.size()});
}

std::string_view view(re2::StringPiece text) { return {text.data(), text.size()}; }

// Adds a decimal number of units to a count of nanoseconds; false when it is
// not one number or the sum does not fit. Digits finer than a nanosecond are
// dropped.
bool addNanoseconds(std::string_view number, std::uint64_t nanosPerUnit, std::uint64_t& total) {
  auto dot = number.find('.');
  std::string_view whole = number.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? "" : number.substr(dot + 1);
  // The patterns pass only digits and dots, so this rejects ".5" and "1.2.3"; "2." leaves an empty
  // fraction and is accepted.
  if (whole.empty() || fraction.find('.') != std::string_view::npos) return false;
  std::uint64_t units = 0;
  for (char c : whole) {
    if (__builtin_mul_overflow(units, 10, &units) || __builtin_add_overflow(units, c - '0', &units)) return false;
  }
  std::uint64_t nanos = 0;
  if (__builtin_mul_overflow(units, nanosPerUnit, &nanos)) return false;
  // Each fraction digit weighs a tenth of the previous one: for seconds (1e9 per unit) "25" adds
  // 2×1e8 + 5×1e7; for ns the scale starts at 0, so the whole fraction is dropped.
  for (std::uint64_t scale = nanosPerUnit / 10; scale > 0 && !fraction.empty(); scale /= 10) {
    nanos += static_cast<std::uint64_t>(fraction.front() - '0') * scale;
    fraction.remove_prefix(1);
  }
  return !__builtin_add_overflow(total, nanos, &total);
}

// Seconds with as many decimals as they need: 850000000 gives "0.85".
std::string secondsText(std::uint64_t nanos) {
  constexpr std::uint64_t second = 1'000'000'000;
  // Adding one second pads the remainder to nine digits: 5000000 nanos gives "1005000000", whose
  // tail "005000000" trims to "005", so the text is "0.005".
  std::string fraction = std::to_string(second + nanos % second).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string whole = std::to_string(nanos / second);
  return fraction.empty() ? whole : whole + "." + fraction;
}

// The client's units of size, from bytes to petabytes.
constexpr const char* sizeUnits = "(?:B|KB|MB|GB|TB|PB)";

}  // namespace

std::string durationSeconds(std::string_view duration) {
  static const RE2 form(R"((?:(\d+)h)?(?:(\d+)m)?([\d.]+)(ns|\xC2\xB5s|ms|s))", byteOptions());
  re2::StringPiece hours, minutes, number, unit;
  if (!RE2::FullMatch(piece(duration), form, &hours, &minutes, &number, &unit)) return "";
  bool bareSeconds = hours.empty() && minutes.empty() && unit == "s";
  // Plain seconds stay as the client wrote them.
  if (bareSeconds) return std::string(view(number));
  // A duration with hours or minutes must end in seconds, so "1m500ms" gives empty.
  if ((!hours.empty() || !minutes.empty()) && unit != "s") return "";
  std::uint64_t perUnit = unit == "s" ? 1'000'000'000 : unit == "ms" ? 1'000'000 : unit == "ns" ? 1 : 1'000;
  std::uint64_t nanos = 0;
  bool fits = addNanoseconds(view(number), perUnit, nanos);
  if (!hours.empty()) fits = fits && addNanoseconds(view(hours), 3'600'000'000'000, nanos);
  // Trace of "1m2.5s": 2.5 at 1e9 per unit is 2500000000, the minute adds 60000000000, and
  // secondsText turns 62500000000 into "62.5".
  if (!minutes.empty()) fits = fits && addNanoseconds(view(minutes), 60'000'000'000, nanos);
  return fits ? secondsText(nanos) : "";
}

TotalValue extractTotalValue(std::string_view text) {
  static const RE2 total(R"(Total:(\d+))", byteOptions());
  re2::StringPiece digits;
  // The first "Total:" followed directly by digits is taken; "Total: 5", with a blank, does not
  // match.
  if (!RE2::PartialMatch(piece(text), total, &digits)) return {200, "no total found in the text"};
  platform::ParsedInt64 count = parseCount(digits);
  if (!count.error.empty()) return {0, count.error};
  return {static_cast<double>(count.value), ""};
}

UploadStatsResult parseUploadStats(std::string_view text) {
  static const RE2 successed(R"((\d+) Successed)", byteOptions());
  static const RE2 failed(R"((\d+) Failed)", byteOptions());
  static const RE2 totalSize(std::string(R"(Size: ([\d.]+ )") + sizeUnits + ")", byteOptions());
  static const RE2 averageSpeed(std::string(R"(Average speed  ([\d.]+ )") + sizeUnits + "/s)", byteOptions());
  static const RE2 elapsed(R"(Elapsed\s*:\s*((?:\d+h)?(?:\d+m)?[\d.]+(?:ns|\xC2\xB5s|ms|s)))", byteOptions());

  UploadStats stats;
  re2::StringPiece capture;
  // Each item is searched from the start of the text and its first match wins; a missing item
  // keeps its default, while a count that fails to parse discards the whole result.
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
  // The captured group spans number, blank and unit, and for the speed also "/s", so both strings
  // are kept exactly as the client wrote them.
  if (RE2::PartialMatch(piece(text), totalSize, &capture)) stats.TotalSize = capture.as_string();
  if (RE2::PartialMatch(piece(text), averageSpeed, &capture)) stats.AverageSpeed = capture.as_string();
  if (RE2::PartialMatch(piece(text), elapsed, &capture)) stats.Elapsed = durationSeconds(view(capture));
  return {stats, ""};
}

}  // namespace upload

/*
 * Formats the text the console report shows: byte sizes in binary units, durations, a progress
 * line that redraws in place, timestamped log lines and the three summary lines built from a
 * RunSummary. Every function only builds text; localTimestamp also reads the local time zone.
 */
#include "report_text.h"

#include <time.h>

#include <cstdio>

namespace {

// Whole units and up to `digits` fraction digits of value / 10^digits,
// trailing zeros of the fraction dropped.
std::string unitsWithFraction(std::uint64_t value, int digits) {
  // scale is 10^digits; 1,050,000 with 6 digits gives "1" and the fraction "050000", which is cut
  // to "1.05", keeping its leading zero.
  std::uint64_t scale = 1;
  for (int i = 0; i < digits; ++i) scale *= 10;
  std::string text = std::to_string(value / scale);
  std::uint64_t fraction = value % scale;
  if (fraction == 0) return text;
  std::string fractionText(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    fractionText[static_cast<size_t>(i)] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  while (fractionText.back() == '0') fractionText.pop_back();
  return text + "." + fractionText;
}

}  // namespace

std::string sizeText(std::uint64_t bytes) {
  // Under 1024 it is plain bytes; otherwise each step divides by 1024, so 1536 gives "1.50 KB" and
  // 3,145,728 gives "3.00 MB", and anything beyond stays in PB.
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB"};
  double scaled = static_cast<double>(bytes) / 1024.0;
  std::uint64_t limit = std::uint64_t{1} << 20;
  size_t unit = 0;
  while (unit + 1 < std::size(units) && bytes >= limit) {
    scaled /= 1024.0;
    limit <<= 10;
    ++unit;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %s", scaled, units[unit]);
  return text;
}

std::string durationText(std::chrono::nanoseconds duration) {
  auto count = duration.count();
  if (count == 0) return "0s";
  std::string sign = count < 0 ? "-" : "";
  // The magnitude is taken in unsigned arithmetic so the most negative count does not overflow.
  std::uint64_t ns = count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  constexpr std::uint64_t second = 1'000'000'000;
  // Below one second the unit follows the size: 800 gives "800ns", 1,500,000 gives "1.5ms".
  if (ns < 1'000) return sign + std::to_string(ns) + "ns";
  if (ns < 1'000'000) return sign + unitsWithFraction(ns, 3) + "µs";
  if (ns < second) return sign + unitsWithFraction(ns, 6) + "ms";

  // From one second up: hours, then minutes, then seconds with up to nine fraction digits;
  // 3,723,500,000,000 ns gives "1h2m3.5s", and "0m" appears only after hours.
  std::uint64_t hours = ns / (3600 * second);
  std::uint64_t minutes = ns / (60 * second) % 60;
  std::uint64_t secondsPart = ns % (60 * second);
  std::string text = sign;
  if (hours > 0) text += std::to_string(hours) + "h";
  if (hours > 0 || minutes > 0) text += std::to_string(minutes) + "m";
  return text + unitsWithFraction(secondsPart, 9) + "s";
}

std::string progressUpdateText(std::int64_t done, std::int64_t total, std::int64_t succeeded,
                               std::uint64_t bytesPerSecond) {
  constexpr std::int64_t barWidth = 50;
  // A total of 0 shows 100% and a full bar; 25 of 100 gives 25% and 12 '#'.
  std::int64_t percent = total > 0 ? done * 100 / total : 100;
  std::string bar(static_cast<size_t>(total > 0 ? done * barWidth / total : barWidth), '#');
  std::string speed = sizeText(bytesPerSecond);
  char text[256];
  // The leading carriage return redraws the same line, and the 13 trailing spaces blank out what a
  // longer earlier line left behind.
  std::snprintf(text, sizeof text, "\r|%-50s|%3d%%  %5lld/%lld  Total:%lld  Speed: %s/s%13s", bar.c_str(),
                static_cast<int>(percent), static_cast<long long>(done), static_cast<long long>(total),
                static_cast<long long>(succeeded), speed.c_str(), "");
  return text;
}

std::string localTimestamp(std::chrono::system_clock::time_point when) {
  auto sinceEpoch = when.time_since_epoch();
  // Flooring rather than truncating keeps the milliseconds within 0 to 999 for times before 1970.
  auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
  time_t whole = static_cast<time_t>(seconds.count());
  struct tm local {};
  localtime_r(&whole, &local);
  char text[64];
  // Local time as YYYY-MM-DD HH:MM:SS.mmm.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
  return text;
}

std::string logLine(std::chrono::system_clock::time_point when, const char* level, const std::string& text) {
  return localTimestamp(when) + " " + level + " " + text + "\n";
}

std::string summaryCountsText(const RunSummary& summary) {
  return std::to_string(summary.found) + " files are being uploaded, " + std::to_string(summary.succeeded) +
         " Successed, " + std::to_string(summary.failed) + " Failed,Size: " + sizeText(summary.bytesSucceeded);
}

std::string summarySpeedText(const RunSummary& summary) {
  double seconds = std::chrono::duration<double>(summary.elapsed).count();
  // A zero elapsed time gives a speed of 0 rather than a division by zero.
  std::uint64_t perSecond =
      seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(summary.bytesSucceeded) / seconds) : 0;
  return "Average speed  " + sizeText(perSecond) + "/s";
}

std::string summaryElapsedText(const RunSummary& summary) {
  return "Elapsed : " + durationText(summary.elapsed);
}

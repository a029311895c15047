/*
 * Formats and writes the standard-output report, using progressLineOpen to remember whether the
 * cursor sits at the end of an unfinished progress line.
 */
#include "console_report.h"

#include <chrono>

namespace {

void writeText(ConsoleReport& report, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), report.out);
  std::fflush(report.out);
}

void writeLogLine(ConsoleReport& report, const char* level, const std::string& text) {
  // A log line that follows a progress update first starts a new line, so the progress text stays
  // visible and the log line begins in column one.
  std::string line = report.progressLineOpen ? "\n" : "";
  line += logLine(std::chrono::system_clock::now(), level, text);
  writeText(report, line);
  report.progressLineOpen = false;
}

}  // namespace

void writeProgressUpdate(ConsoleReport& report, std::int64_t done, std::int64_t total, std::int64_t succeeded,
                         std::uint64_t bytesPerSecond) {
  writeText(report, progressUpdateText(done, total, succeeded, bytesPerSecond));
  report.progressLineOpen = true;
}

void writeErrorLine(ConsoleReport& report, const std::string& text) { writeLogLine(report, "ERROR", text); }

void writeNoticeLine(ConsoleReport& report, const std::string& text) { writeLogLine(report, "NOTICE", text); }

void writeFinalReport(ConsoleReport& report, std::int64_t done, std::int64_t total, std::uint64_t bytesPerSecond,
                      const RunSummary& summary) {
  auto now = std::chrono::system_clock::now();
  // The final progress text is ended with a newline here, so the three summary lines that follow
  // share one timestamp and one write.
  std::string text = progressUpdateText(done, total, summary.succeeded, bytesPerSecond) + "\n";
  text += logLine(now, "INFO", summaryCountsText(summary));
  text += logLine(now, "INFO", summarySpeedText(summary));
  text += logLine(now, "INFO", summaryElapsedText(summary));
  writeText(report, text);
  report.progressLineOpen = false;
}

#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "report_text.h"

// Writes the client's standard-output report. Progress updates share one
// line (each begins with a carriage return); a log line first ends that line
// so it starts in column one. Every write is flushed: the reader is a pipe.
struct ConsoleReport {
  std::FILE* out = stdout;
  bool progressLineOpen = false;
};

void writeProgressUpdate(ConsoleReport& report, std::int64_t done, std::int64_t total, std::int64_t succeeded,
                         std::uint64_t bytesPerSecond);
void writeErrorLine(ConsoleReport& report, const std::string& text);
// Something passed over that the operator may want to know of.
void writeNoticeLine(ConsoleReport& report, const std::string& text);
// The last progress update and the three summary lines, in one write so that
// a reader of the pipe gets the whole summary in one piece.
void writeFinalReport(ConsoleReport& report, std::int64_t done, std::int64_t total, std::uint64_t bytesPerSecond,
                      const RunSummary& summary);

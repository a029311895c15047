#pragma once

#include <vector>

#include "console_report.h"
#include "put_attempt.h"
#include "report_text.h"

struct TransferSettings {
  int parallel = 10;
  SigningSettings signing;
};

// Uploads every request, at most `parallel` at once, retrying transient
// failures; reports progress about once a second, one ERROR line per file
// that did not arrive and the closing summary. `requests` need no body: it
// is prepared on worker threads a few files ahead of the transfers.
RunSummary runUploads(std::vector<PutRequest> requests, const TransferSettings& settings, ConsoleReport& report);

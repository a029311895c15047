/*
 * Runs every upload on the calling thread through one libcurl multi handle, while BodyPreparer
 * worker threads open and prepare file bodies a little ahead. Files move through RunState by
 * index: waiting, preparing, ready, running and possibly retries, until each has succeeded or
 * failed. Each loop turn collects prepared bodies, tops up the preparer and the transfer slots,
 * lets libcurl perform, judges finished transfers, reports progress, then polls until a transfer,
 * a worker, a retry or the next progress update needs attention.
 */
#include "upload_run.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <set>

#include "body_preparer.h"
#include "curl_handles.h"

namespace {

using Clock = std::chrono::steady_clock;

// Indexed by attempts made minus one: after a failed first attempt the retry waits 200 ms, after
// the third 800 ms; a fourth failure is final, so a file gets at most four attempts.
constexpr std::chrono::milliseconds retryDelays[] = {std::chrono::milliseconds(200), std::chrono::milliseconds(400),
                                                     std::chrono::milliseconds(800)};
constexpr auto progressInterval = std::chrono::seconds(1);

struct Retry {
  size_t index;
  Clock::time_point due;
};

// Stored in `running` under its easy handle, which is how collectFinished maps a libcurl message
// back to its file.
struct Running {
  size_t index;
  std::unique_ptr<PutAttempt> attempt;
};

// A file goes from `waiting` to the preparer, then to `ready`, then runs,
// perhaps again after a back-off in `retries`.
struct RunState {
  std::vector<PutRequest> requests;
  // Per file; raised only after startPutAttempt succeeds, and read by collectFinished to pick the
  // back-off or give up.
  std::vector<int> attemptsMade;
  std::deque<size_t> waiting;
  // Files submitted to the preparer whose result has not been collected yet.
  size_t preparing = 0;
  std::set<size_t> ready;  // sent in the listing's order, whichever worker was first
  // Unordered; fillSlots scans it for any entry whose time has come.
  std::vector<Retry> retries;
  std::map<CURL*, Running> running;
  // Handed to each attempt as it starts; progress rates are differences of this total between two
  // readings.
  std::uint64_t bytesMoved = 0;
  RunSummary summary;

  // The loop runs until every file has left every stage, either counted as succeeded or through
  // failFile.
  bool busy() const {
    return !waiting.empty() || preparing > 0 || !ready.empty() || !retries.empty() || !running.empty();
  }
};

// Returns 0 for a zero or negative span; 3,000,000 bytes over 1.5 s gives 2,000,000.
std::uint64_t perSecond(std::uint64_t bytes, Clock::duration over) {
  double seconds = std::chrono::duration<double>(over).count();
  return seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds) : 0;
}

void failFile(RunState& state, ConsoleReport& report, size_t index, const std::string& reason) {
  ++state.summary.failed;
  state.requests[index].body = {};  // closes its descriptor
  writeErrorLine(report, "failed to upload " + utf8FromPath(state.requests[index].path) + ": " + reason);
}

void startAttempt(RunState& state, CURLM* multi, const TransferSettings& settings, ConsoleReport& report,
                  size_t index) {
  // A failure here fails the file at once, without counting an attempt or retrying.
  PutAttemptStart start = startPutAttempt(state.requests[index], settings.signing, state.bytesMoved);
  if (!start.error.empty()) return failFile(state, report, index, start.error);
  ++state.attemptsMade[index];
  CURL* easy = start.attempt->easy.get();
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return failFile(state, report, index, "cannot start");
  state.running.emplace(easy, Running{index, std::move(start.attempt)});
}

void collectPrepared(RunState& state, BodyPreparer& preparer, ConsoleReport& report) {
  for (auto& done : preparer.takeReady()) {
    // Every collected result leaves the preparing count, whether it failed or not.
    --state.preparing;
    if (!done.result.error.empty()) {
      failFile(state, report, done.index, "cannot read the file: " + done.result.error);
      continue;
    }
    state.requests[done.index].body = std::move(done.result.body);
    state.ready.insert(done.index);
  }
}

// Keeps the preparer a few files ahead of the transfers (which bounds the
// open descriptors), then fills the free transfer slots.
void fillSlots(RunState& state, CURLM* multi, BodyPreparer& preparer, size_t lookAhead,
               const TransferSettings& settings, ConsoleReport& report) {
  const auto slots = static_cast<size_t>(settings.parallel);
  // With parallel 10 and four workers, at most 14 files are preparing, ready or running; files
  // backing off are not counted.
  while (!state.waiting.empty() && state.preparing + state.ready.size() + state.running.size() < slots + lookAhead) {
    size_t index = state.waiting.front();
    state.waiting.pop_front();
    ++state.preparing;
    preparer.submit(index, state.requests[index].path);
  }
  auto now = Clock::now();
  while (state.running.size() < slots) {
    // A due retry takes a free slot before any newly ready file; `now` is read once for the whole
    // fill.
    auto due = std::find_if(state.retries.begin(), state.retries.end(),
                            [&](const Retry& retry) { return retry.due <= now; });
    size_t index;
    if (due != state.retries.end()) {
      index = due->index;
      state.retries.erase(due);
    } else if (!state.ready.empty()) {
      index = *state.ready.begin();
      state.ready.erase(state.ready.begin());
    } else {
      return;
    }
    // If the start fails, `running` does not grow and the loop moves on to the next candidate.
    startAttempt(state, multi, settings, report, index);
  }
}

void collectFinished(RunState& state, CURLM* multi, ConsoleReport& report) {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    CURLcode result = message->data.result;
    auto found = state.running.find(easy);
    // Messages for handles not in `running` are skipped.
    if (found == state.running.end()) continue;
    Running finished = std::move(found->second);
    state.running.erase(found);
    // The handle leaves the multi handle before the attempt, which holds the easy handle, is
    // judged and reset.
    curl_multi_remove_handle(multi, easy);

    AttemptOutcome outcome = judgePutAttempt(*finished.attempt, result);
    finished.attempt.reset();
    size_t index = finished.index;
    PutRequest& request = state.requests[index];
    int made = state.attemptsMade[index];
    // What was hashed and sent is only this file if nobody wrote to it
    // meanwhile.
    if (auto changed = checkUnchanged(request.body.source); !changed.empty()) {
      // A changed file fails even after a successful transfer, and a failed verdict is never
      // retried.
      outcome = {AttemptVerdict::failed, changed};
    }
    if (outcome.verdict == AttemptVerdict::uploaded) {
      ++state.summary.succeeded;
      state.summary.bytesSucceeded += request.body.size();
      request.body = {};
    } else if (outcome.verdict == AttemptVerdict::retry && made <= static_cast<int>(std::size(retryDelays))) {
      state.retries.push_back({index, Clock::now() + retryDelays[made - 1]});
    } else {
      failFile(state, report, index, outcome.reason);
    }
  }
}

int pollTimeoutMs(const RunState& state, Clock::time_point nextProgress) {
  auto wake = nextProgress;
  for (const auto& retry : state.retries) wake = std::min(wake, retry.due);
  // Rounded up and held to 0..1000 ms: a retry due in 250.3 ms gives 251, an overdue one 0.
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(wait, 0, 1000));
}

}  // namespace

RunSummary runUploads(std::vector<PutRequest> requests, const TransferSettings& settings, ConsoleReport& report) {
  RunState state;
  state.requests = std::move(requests);
  state.attemptsMade.assign(state.requests.size(), 0);
  for (size_t i = 0; i < state.requests.size(); ++i) state.waiting.push_back(i);
  state.summary.found = static_cast<std::int64_t>(state.requests.size());
  const std::int64_t total = state.summary.found;

  auto start = Clock::now();
  auto lastProgress = start;
  std::uint64_t bytesAtLastProgress = 0;
  MultiHandle multi(curl_multi_init());
  if (!multi) {
    // Without a multi handle every file fails at once; clearing `waiting` leaves busy() false, so
    // the loop never runs.
    for (size_t i = 0; i < state.requests.size(); ++i) failFile(state, report, i, "cannot set up libcurl");
    state.waiting.clear();
  } else {
    // Keep the connections of finished transfers for the next files.
    curl_multi_setopt(multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(settings.parallel));
    curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, static_cast<long>(settings.parallel));
  }
  // Used both as the preparer's thread count and as the look-ahead in fillSlots.
  const int workers = preparerThreadCount(state.requests.size());
  // Declared after the multi handle: its workers wake it until they are joined.
  BodyPreparer preparer(state.waiting.empty() ? 0 : workers, [handle = multi.get()] { curl_multi_wakeup(handle); });

  while (state.busy()) {
    // Prepared bodies are collected before filling slots, so a file ready this turn can start this
    // turn.
    collectPrepared(state, preparer, report);
    fillSlots(state, multi.get(), preparer, static_cast<size_t>(workers), settings, report);
    int stillRunning = 0;
    curl_multi_perform(multi.get(), &stillRunning);
    collectFinished(state, multi.get(), report);

    auto now = Clock::now();
    if (now - lastProgress >= progressInterval) {
      writeProgressUpdate(report, state.summary.succeeded + state.summary.failed, total, state.summary.succeeded,
                          perSecond(state.bytesMoved - bytesAtLastProgress, now - lastProgress));
      lastProgress = now;
      bytesAtLastProgress = state.bytesMoved;
    }
    // Leaving here skips a final poll that could wait up to a second.
    if (!state.busy()) break;
    curl_multi_poll(multi.get(), nullptr, 0, pollTimeoutMs(state, lastProgress + progressInterval), nullptr);
  }

  auto end = Clock::now();
  state.summary.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start);
  // The closing rate covers only the span since the last progress update.
  writeFinalReport(report, state.summary.succeeded + state.summary.failed, total,
                   perSecond(state.bytesMoved - bytesAtLastProgress, end - lastProgress), state.summary);
  return state.summary;
}

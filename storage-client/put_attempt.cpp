/*
 * Builds and judges one signed S3 PutObject over libcurl. startPutAttempt makes a heap PutAttempt
 * and sets up an easy handle whose callbacks all receive that attempt: readBody feeds the file by
 * positioned reads, rewindBody resets the offset, takeHeader keeps the ETag and keepBody keeps the
 * start of the response. The caller runs the handle and passes its CURLcode to judgePutAttempt,
 * which reads what those callbacks gathered. An upload counts only when the server's ETag equals
 * the prepared body's MD5 and every prepared byte was sent.
 */
#include "put_attempt.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// Caps on the kept response body; the connect timeout; and the stall window, since the transfer is
// aborted when it moves under 1 byte per second for 60 seconds.
constexpr std::size_t maxKeptBody = 4096;
constexpr long connectTimeoutSeconds = 15;
constexpr long stallSeconds = 60;

size_t readBody(char* buffer, size_t size, size_t count, void* userdata) {
  auto& attempt = *static_cast<PutAttempt*>(userdata);
  // Bounded by what is left of the prepared size, so bytes the file gained after preparation are
  // never sent.
  std::uint64_t wanted = std::min<std::uint64_t>(size * count, attempt.body->size() - attempt.offset);
  if (wanted == 0) return 0;
  std::string reason;
  // Reads at the attempt's own offset, so a rewind only has to reset the offset.
  std::ptrdiff_t got = attempt.body->source.fd.readAt(attempt.offset, buffer, wanted, &reason);
  // Zero before the prepared size was reached means the file shrank; the abort makes libcurl end
  // the transfer with CURLE_ABORTED_BY_CALLBACK, which is never retried.
  if (got <= 0) {
    attempt.readError = got < 0 ? reason : "the file became shorter while it was sent";
    return CURL_READFUNC_ABORT;
  }
  attempt.offset += static_cast<std::uint64_t>(got);
  *attempt.bytesMoved += static_cast<std::uint64_t>(got);
  return static_cast<size_t>(got);
}

// libcurl rewinds a body it must send again (a reused connection that had
// gone stale); only a rewind to the start keeps the offset count right.
int rewindBody(void* userdata, curl_off_t offset, int origin) {
  auto& attempt = *static_cast<PutAttempt*>(userdata);
  // Any seek other than to the very start is refused.
  if (origin != SEEK_SET || offset != 0) return CURL_SEEKFUNC_CANTSEEK;
  attempt.offset = 0;
  return CURL_SEEKFUNC_OK;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// libcurl calls this once per header line, the status line included; the value is trimmed, which
// also strips the trailing CR LF.
size_t takeHeader(char* buffer, size_t size, size_t count, void* userdata) {
  auto& attempt = *static_cast<PutAttempt*>(userdata);
  std::string_view line(buffer, size * count);
  // Each status line clears the ETag, so only the final response's ETag remains.
  if (line.starts_with("HTTP/")) {
    attempt.etag.clear();  // a new response (after "100 Continue", say)
  } else if (startsWithNoCase(line, "etag:")) {
    attempt.etag = trim(line.substr(5));
  }
  return size * count;
}

// Keeps at most 4096 bytes but reports every byte taken, since returning less would make libcurl
// fail the transfer.
size_t keepBody(char* buffer, size_t size, size_t count, void* userdata) {
  auto& attempt = *static_cast<PutAttempt*>(userdata);
  size_t room = maxKeptBody - std::min(maxKeptBody, attempt.responseBody.size());
  attempt.responseBody.append(buffer, std::min(room, size * count));
  return size * count;
}

// On success the list's ownership moves to the grown head; on failure the old list stays owned and
// unchanged.
bool appendHeader(HeaderList& list, const std::string& header) {
  curl_slist* grown = curl_slist_append(list.get(), header.c_str());
  if (!grown) return false;
  (void)list.release();
  list.reset(grown);
  return true;
}

// The text of the first <Code> element, for example "SlowDown"; empty when there is none or it
// runs over 64 characters. Six is the length of "<Code>".
std::string s3ErrorCode(const std::string& body) {
  auto begin = body.find("<Code>");
  if (begin == std::string::npos) return {};
  begin += 6;
  auto end = body.find("</Code>", begin);
  if (end == std::string::npos || end - begin > 64) return {};
  return body.substr(begin, end - begin);
}

// W/"ABC" becomes "abc": the weak marker and the quotes are removed and the rest lower-cased.
std::string normalizedEtag(std::string_view etag) {
  if (etag.starts_with("W/")) etag.remove_prefix(2);
  if (etag.size() >= 2 && etag.front() == '"' && etag.back() == '"') etag = etag.substr(1, etag.size() - 2);
  std::string out(etag);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// These codes end the request at once; every other code, timeouts and connection failures
// included, counts as retryable.
bool mayRetryTransport(CURLcode result) {
  switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_READ_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_BAD_FUNCTION_ARGUMENT:
      return false;
    default:
      return true;
  }
}

}  // namespace

PutAttemptStart startPutAttempt(const PutRequest& request, const SigningSettings& signing,
                                std::uint64_t& bytesMoved) {
  PutAttemptStart start;
  auto attempt = std::make_unique<PutAttempt>();
  // The attempt keeps pointers to the request's body and to bytesMoved, so both must outlive its
  // easy handle.
  attempt->body = &request.body;
  attempt->bytesMoved = &bytesMoved;
  attempt->easy.reset(curl_easy_init());
  if (!attempt->easy || !appendHeader(attempt->headers, "Content-Type: " + request.contentType) ||
      !appendHeader(attempt->headers, "x-amz-content-sha256: " + request.body.sha256Hex)) {
    start.error = "out of memory";
    return start;
  }

  CURL* easy = attempt->easy.get();
  PutAttempt* self = attempt.get();
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Without this, curl would normalise the already-encoded path and it could differ from the path
  // that was signed.
  curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);  // the key's path is already in canonical form
  curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
  // The size is known in advance, so the body is sent with a Content-Length rather than chunked.
  curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  curl_easy_setopt(easy, CURLOPT_READFUNCTION, readBody);
  curl_easy_setopt(easy, CURLOPT_READDATA, self);
  curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, rewindBody);
  curl_easy_setopt(easy, CURLOPT_SEEKDATA, self);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, takeHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, self);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keepBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, self);
  // Holds libcurl's detailed message, which judgePutAttempt prefers over the generic text for the
  // code.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, self->errorText);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, attempt->headers.get());
  curl_easy_setopt(easy, CURLOPT_AWS_SIGV4, signing.sigv4Provider.c_str());
  curl_easy_setopt(easy, CURLOPT_USERNAME, signing.accessKey.c_str());
  curl_easy_setopt(easy, CURLOPT_PASSWORD, signing.secretKey.c_str());
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Schannel's strict revocation check fails every transfer where the
  // certificate's revocation server cannot be reached (behind many corporate
  // proxies); best effort still checks where it can. Other TLS back ends
  // ignore the option.
  curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
  // No signals are used for timeouts, which libcurl needs when handles run off the main thread.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "do3riz/1.0");
  // Lets the code that runs the multi handle get the PutAttempt back from a finished easy handle.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, self);
  start.attempt = std::move(attempt);
  return start;
}

AttemptOutcome judgePutAttempt(PutAttempt& attempt, CURLcode result) {
  AttemptOutcome outcome;
  if (result != CURLE_OK) {
    // A read failure is reported before the transport error it caused and keeps the default
    // verdict, failed.
    if (!attempt.readError.empty()) {
      outcome.reason = "cannot read the file: " + attempt.readError;
      return outcome;
    }
    outcome.reason = attempt.errorText[0] != '\0' ? attempt.errorText : curl_easy_strerror(result);
    outcome.verdict = mayRetryTransport(result) ? AttemptVerdict::retry : AttemptVerdict::failed;
    return outcome;
  }

  long status = 0;
  curl_easy_getinfo(attempt.easy.get(), CURLINFO_RESPONSE_CODE, &status);
  // A transfer that completed but got no 2xx status still fails here.
  if (status < 200 || status > 299) {
    outcome.reason = "HTTP " + std::to_string(status);
    if (auto code = s3ErrorCode(attempt.responseBody); !code.empty()) outcome.reason += " (" + code + ")";
    // 429 and any 5xx may be retried; every other status, for example 403 or 404, fails outright.
    outcome.verdict = status == 429 || status >= 500 ? AttemptVerdict::retry : AttemptVerdict::failed;
    return outcome;
  }
  // A 2xx that arrived before every prepared byte was read is failed, not retried.
  if (attempt.offset != attempt.body->size()) {
    outcome.reason = "the server answered before the whole file was sent";
    return outcome;
  }
  // The server's MD5 of what it received against ours of what was hashed.
  const std::string& md5 = attempt.body->md5Hex;
  std::string etag = normalizedEtag(attempt.etag);
  // A success without an ETag cannot be checked, so it fails.
  if (etag.empty()) {
    outcome.reason = "HTTP " + std::to_string(status) + " without an ETag";
    return outcome;
  }
  if (etag != md5) {
    outcome.reason = "ETag " + etag + " is not the MD5 " + md5 + " of the file";
    return outcome;
  }
  outcome.verdict = AttemptVerdict::uploaded;
  return outcome;
}

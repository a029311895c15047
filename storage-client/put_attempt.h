#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "body_preparer.h"
#include "curl_handles.h"

// One file's PutObject request, the same for every attempt.
struct PutRequest {
  std::filesystem::path path;
  std::string url;
  std::string contentType;
  PreparedBody body;  // made before the first attempt, kept until the last
};

struct SigningSettings {
  std::string sigv4Provider;  // "aws:amz:REGION:s3"
  std::string accessKey;
  std::string secretKey;
};

// The state one attempt's libcurl callbacks work on. Heap-held: libcurl keeps
// pointers to it until the easy handle is gone.
struct PutAttempt {
  const PreparedBody* body = nullptr;  // the request's, which outlives the attempt
  std::uint64_t offset = 0;
  std::uint64_t* bytesMoved = nullptr;  // shared counter for the speed display
  std::string readError;
  std::string etag;
  std::string responseBody;  // first bytes only: enough for an S3 error <Code>
  char errorText[CURL_ERROR_SIZE] = {};
  HeaderList headers;
  EasyHandle easy;
};

struct PutAttemptStart {
  std::unique_ptr<PutAttempt> attempt;
  std::string error;  // empty on success
};

// Prepares the signed PUT of the request's prepared body; the caller adds
// attempt->easy to its multi handle.
PutAttemptStart startPutAttempt(const PutRequest& request, const SigningSettings& signing,
                                std::uint64_t& bytesMoved);

enum class AttemptVerdict { uploaded, retry, failed };

struct AttemptOutcome {
  AttemptVerdict verdict = AttemptVerdict::failed;
  std::string reason;  // why it did not arrive: HTTP status or transport error
};

// Judges a finished attempt: transport errors, 5xx and 429 may be retried;
// other statuses and an ETag that is not the MD5 of the bytes hashed fail.
AttemptOutcome judgePutAttempt(PutAttempt& attempt, CURLcode result);

#pragma once
// Where the replay packages go: the bucket, its folder, the storage endpoint,
// the credentials and the site that plays the packages back.
#include <string>

namespace upload {

// The client's URI of the bucket folder; the job UUID follows directly.
inline constexpr const char* remotePrefix = "us3://kovrel-live/replay/";
inline constexpr const char* parallelTransfers = "20";
// The broadcaster's video site, which serves the bucket's "replay/" folder.
inline constexpr const char* playbackHost = "replay.kovrel.tv";

// The regional endpoint host; SLIVENTA_ENDPOINT (when set and not empty)
// takes its place.
std::string endpointHost();
// The storage credentials, from SLIVENTA_ACCESS_KEY and SLIVENTA_SECRET_KEY;
// empty when unset.
std::string accessKey();
std::string secretKey();

}  // namespace upload

#pragma once
// Where the replay packages go: the bucket, its folder, the storage endpoint,
// the credentials and the site that plays the packages back.
#include <string>
#include <string_view>
#include <vector>

namespace upload {

// The client's URI of the bucket folder; the job UUID follows directly.
inline constexpr const char* remotePrefix = "us3://kovrel-live/replay/";
inline constexpr const char* parallelTransfers = "20";
// The broadcaster's video site, which serves the bucket's "replay/" folder.
inline constexpr const char* playbackHost = "replay.kovrel.tv";

// Where the operator's environment gives the credentials.
inline constexpr const char* accessKeySetting = "SLIVENTA_ACCESS_KEY";
inline constexpr const char* secretKeySetting = "SLIVENTA_SECRET_KEY";
inline constexpr const char* endpointSetting = "SLIVENTA_ENDPOINT";
// Where the client takes them from, so that they never stand on its command
// line, which every local user can read.
inline constexpr const char* clientAccessKeyVariable = "DO3RIZ_ACCESS_KEY";
inline constexpr const char* clientSecretKeyVariable = "DO3RIZ_SECRET_KEY";

// The regional endpoint host; SLIVENTA_ENDPOINT (when set and not empty)
// takes its place.
std::string endpointHost();
// The storage credentials; empty when unset.
std::string accessKey();
std::string secretKey();
// The names of the credential settings that are unset or empty.
std::vector<std::string> missingKeySettings();
// The names of the settings (keys and endpoint) whose values hold a C0
// control character (0x00 to 0x1F) or DEL: such a value would break a
// request's header lines, so no upload starts with it.
std::vector<std::string> settingsWithControls();

}  // namespace upload

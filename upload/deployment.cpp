/*
 * Reads the endpoint and credentials from the environment, where an unset variable counts the same
 * as an empty one. It also names the settings that are missing or hold control characters, so the
 * job can refuse to start before launching the client.
 */
#include "upload/deployment.h"

#include "platform/files.h"
#include "platform/format.h"

namespace upload {
namespace {

constexpr const char* defaultEndpoint = "cn-gd.ufileos.com";

std::string environment(const char* name) { return platform::readEnvironment(name).value_or(""); }

}  // namespace

std::string endpointHost() {
  std::string given = environment(endpointSetting);
  // An unset or empty endpoint setting falls back to the built-in host.
  return given.empty() ? defaultEndpoint : given;
}

std::string accessKey() { return environment(accessKeySetting); }

std::string secretKey() { return environment(secretKeySetting); }

std::vector<std::string> missingKeySettings() {
  std::vector<std::string> missing;
  // Only the two keys can be missing; the endpoint always has a fallback.
  for (const char* name : {accessKeySetting, secretKeySetting}) {
    if (environment(name).empty()) missing.push_back(name);
  }
  return missing;
}

std::vector<std::string> settingsWithControls() {
  std::vector<std::string> named;
  for (const char* name : {accessKeySetting, secretKeySetting, endpointSetting}) {
    if (platform::holdsControl(environment(name))) named.push_back(name);
  }
  return named;
}

}  // namespace upload

#include "upload/deployment.h"

#include <cstdlib>

namespace upload {
namespace {

constexpr const char* defaultEndpoint = "cn-gd.ufileos.com";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string endpointHost() {
  std::string given = environment("SLIVENTA_ENDPOINT");
  return given.empty() ? defaultEndpoint : given;
}

std::string accessKey() { return environment("SLIVENTA_ACCESS_KEY"); }

std::string secretKey() { return environment("SLIVENTA_SECRET_KEY"); }

}  // namespace upload

// do3riz: copies a local folder to an S3-compatible bucket.
//   do3riz cp LOCAL us3://BUCKET/PREFIX -r --parallel N --accesskey AK
//          --secretkey SK --endpoint HOST
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console_report.h"
#include "copy_options.h"
#include "curl_handles.h"
#include "local_tree.h"
#include "object_address.h"
#include "platform/format.h"
#include "program_arguments.h"
#include "read_only_file.h"
#include "upload_run.h"

namespace {

// 0 only when every listed file arrived; 1 for any failure after the options were accepted
// (listing, libcurl setup or an upload); 2 for bad options or a bad region.
constexpr int exitAllUploaded = 0;
constexpr int exitSomeFailed = 1;
constexpr int exitUsage = 2;

// Unset and empty both give "us-east-1".
std::string signingRegion() {
  const char* region = std::getenv("DO3RIZ_REGION");
  return region && *region ? region : "us-east-1";
}

// One request per listed file, in the listing's sorted order; the body is left default-constructed
// here.
std::vector<PutRequest> makeRequests(const CopyOptions& options, const std::vector<LocalFile>& files) {
  std::vector<PutRequest> requests;
  requests.reserve(files.size());
  for (const LocalFile& file : files) {
    PutRequest request;
    request.path = file.fullPath;
    // With prefix "media" and relative path "a/b c.ts" the key is "media/a/b c.ts" and the URL
    // ends "/BUCKET/media/a/b%20c.ts"; its content type is "video/mp2t".
    request.url = objectUrl(options.baseUrl, options.bucket, objectKey(options.prefix, file.relativePath));
    request.contentType = contentTypeFor(file.relativePath);
    requests.push_back(std::move(request));
  }
  return requests;
}

// An unset variable and an empty one both give "".
std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = takeProgramArguments(argc, argv);
  // The keys from the environment are read before parsing and handed to the parser with the
  // arguments.
  CopyOptionsResult parsed =
      parseCopyOptions(args, {environmentValue(accessKeyVariable), environmentValue(secretKeyVariable)});
  // Help is checked before errors, goes to stdout and exits 0.
  if (parsed.helpRequested) {
    std::fputs(usageText().c_str(), stdout);
    return exitAllUploaded;
  }
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "do3riz: %s\n\n%s", parsed.error.c_str(), usageText().c_str());
    return exitUsage;
  }
  std::string region = signingRegion();
  // The region is spliced between colons in "aws:amz:REGION:s3", so a ':' in it would shift the
  // provider's fields.
  if (region.find(':') != std::string::npos || platform::holdsControl(region)) {
    std::fprintf(stderr, "do3riz: DO3RIZ_REGION must not contain ':' or control characters\n\n%s",
                 usageText().c_str());
    return exitUsage;
  }
  const CopyOptions& options = parsed.options;

  ConsoleReport report;
  // Listing comes before libcurl is set up, so a listing error stops the run before any upload.
  LocalTreeResult tree = listRegularFiles(pathFromUtf8(options.localPath));
  if (!tree.error.empty()) {
    writeErrorLine(report, "cannot list the files to upload: " + tree.error);
    return exitSomeFailed;
  }
  // Skipped entries are only notices and never change the exit status.
  for (const std::string& text : tree.skipped) writeNoticeLine(report, text);

  CurlGlobal curl;
  if (!curl.ok()) {
    writeErrorLine(report, "cannot set up libcurl");
    return exitSomeFailed;
  }
  TransferSettings settings;
  settings.parallel = options.parallel;
  settings.signing = {"aws:amz:" + region + ":s3", options.accessKey, options.secretKey};
  RunSummary summary = runUploads(makeRequests(options, tree.files), settings, report);
  // Any found file counted neither as succeeded nor as failed still gives status 1.
  return summary.failed == 0 && summary.succeeded == summary.found ? exitAllUploaded : exitSomeFailed;
}

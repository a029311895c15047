/*
 * Opens a file once and records its stamp, so that checkUnchanged can later compare a fresh stamp
 * taken through the same descriptor against the one from opening.
 */
#include "source_file.h"

SourceFileResult openSourceFile(const std::filesystem::path& path) {
  SourceFileResult result;
  if (std::string reason = result.file.fd.open(path); !reason.empty()) {
    result.error = reason;
    return result;
  }
  FileStampResult stamp = result.file.fd.readStamp();
  if (!stamp.error.empty()) {
    result.error = stamp.error;
    // A failed stamp read also drops the opened descriptor, so a result with an error never holds
    // an open file.
    result.file.fd = ReadOnlyFile();
    return result;
  }
  result.file.stamp = stamp.stamp;
  return result;
}

std::string checkUnchanged(const SourceFile& file) {
  FileStampResult now = file.fd.readStamp();
  if (!now.error.empty()) return now.error;
  // Size is compared first only to give the more specific reason; any other stamp difference gives
  // the general one.
  if (now.stamp.size != file.stamp.size) return "the file changed size while it was being uploaded";
  if (now.stamp != file.stamp) return "the file was modified while it was being uploaded";
  return {};
}

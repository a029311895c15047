#pragma once
// Whether the HLS package in a job folder can be played. The segmenter can
// end well and still leave it unfinished, for example on a full disk.
#include <string>

namespace slicing {

// Empty when the folder's playlist.m3u8 ends with #EXT-X-ENDLIST and lists at
// least one segment, each of them present and not empty; else a short reason
// for the operator that names what is wrong.
std::string checkPackage(const std::string& jobDir);

}  // namespace slicing

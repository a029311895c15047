#pragma once
// Checks of one segment file that the segmenter has closed. A write that
// failed for a moment (a full disk) cuts a segment short, and the segmenter
// may still end well and list it.
#include <map>
#include <string>

namespace slicing {

// Empty when the job folder's segment file `name` is whole MPEG-TS: not
// empty, its size a multiple of 188 bytes, the sync byte 0x47 at the start
// of every packet. Else a reason for the operator that names the segment.
std::string checkSegment(const std::string& jobDir, const std::string& name);

// Empty when a player decodes every stream that the segment's program map
// table lists; else a reason that names the first other stream's codec:
// codecNames holds the segmenter's names by stream index, where it gave them.
std::string checkSegmentStreams(const std::string& jobDir, const std::string& name,
                                const std::map<int, std::string>& codecNames);

}  // namespace slicing

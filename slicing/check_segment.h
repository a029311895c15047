#pragma once
// Checks of one segment file that the segmenter has closed. A write that
// failed for a moment (a full disk) cuts a segment short, and the segmenter
// may still end well and list it.
#include <string>

#include "slicing/segmenter_lines.h"

namespace slicing {

// Empty when the job folder's segment file `name` is whole MPEG-TS: not
// empty, its size a multiple of 188 bytes, the sync byte 0x47 at the start
// of every packet. Else a reason for the operator that names the segment.
std::string checkSegment(const std::string& jobDir, const std::string& name);

// Empty when a player decodes every stream that the segment's program map
// table lists, attached pictures (cover art, which players pass over) aside,
// and at least one; else a reason that names the codec of the first stream
// at fault, by the segmenter's name for it where it gave one.
std::string checkSegmentStreams(const std::string& jobDir, const std::string& name,
                                const OutputStreamNotes& notes);

}  // namespace slicing

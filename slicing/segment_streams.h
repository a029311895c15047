#pragma once
// The streams an MPEG-TS segment carries, as its program map table lists
// them, and which of them a player decodes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace slicing {

struct TsStream {
  int streamType;            // the PMT's stream_type, 0x1B for H.264
  std::string registration;  // format identifier of its registration descriptor ("Opus"), else empty
};

// The streams of the first program map table in whole 188-byte packets, in
// the table's order (the muxer's stream order); nothing when the bytes hold
// no complete PAT and PMT.
std::optional<std::vector<TsStream>> readProgramStreams(std::span<const unsigned char> packets);

// Whether HLS players decode the stream: H.264, HEVC, MPEG-4 Part 2 and
// MPEG-1/2 video; AAC, MPEG audio, AC-3 and E-AC-3; Opus, which the muxer
// writes as private data registered "Opus". Any other private data (VP9,
// AV1) plays nowhere.
bool playerDecodes(const TsStream& stream);

}  // namespace slicing

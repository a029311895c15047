#pragma once
// What the segmenter's error-stream lines mean to the slicing job.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace slicing {

// A segment file of the job that the segmenter opens for writing.
struct OpenedSegment {
  std::string name;     // "00000012.ts"
  std::int64_t number;  // 12
};

// The segment named by a line "Opening '<segmentPrefix>DIGITS.ts' for
// writing", where segmentPrefix is how the segmenter was told the job
// folder (segmentPathPrefix); nothing for any other line, however many
// ".ts" it holds (the input's name, its metadata, the playlist).
std::optional<OpenedSegment> parseFFmpegProgressOutput(std::string_view line,
                                                       std::string_view segmentPrefix);

// What the segmenter says, line by line, about the streams it writes (by
// output stream index): the codecs that the MPEG-TS muxer writes as private
// data ("Stream 0, codec vp9, is muxed as a private data stream …"), and
// the attached pictures (cover art) of its output description.
class OutputStreamNotes {
 public:
  void read(std::string_view line);

  const std::map<int, std::string>& privateDataCodecs() const { return privateDataCodecs_; }
  bool isAttachedPicture(int index) const { return attachedPictures_.contains(index); }

 private:
  bool inOutputDescription_ = false;
  std::map<int, std::string> privateDataCodecs_;
  std::set<int> attachedPictures_;
};

// True when the line carries the finished output's label "out#0/hls".
// Writes two log lines.
bool checkFFmpegCompletion(std::string_view line);

}  // namespace slicing

#pragma once
// File names of the held programs built for this platform; the build picks
// the source file that defines them.
namespace slicing {

extern const char ffmpegFileName[];
extern const char do3rizFileName[];

}  // namespace slicing

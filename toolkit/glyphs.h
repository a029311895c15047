#pragma once
// The code points that texts on screen use. Text setters note them when the
// text is set, so the font atlas can be rebuilt between frames and no frame
// shows a placeholder.
#include <cstdint>
#include <string_view>
#include <vector>

namespace toolkit {

// Safe from any thread.
void noteText(std::string_view utf8);

// Event thread: the code points noted since the last call, or none.
// The first call also returns the ones the layer always needs.
std::vector<uint32_t> takeNewCodePoints();

// All code points noted so far, sorted.
std::vector<uint32_t> noteCodePoints();

// Decodes UTF-8; malformed bytes give U+FFFD.
std::vector<uint32_t> decodeUtf8(std::string_view text);

}  // namespace toolkit

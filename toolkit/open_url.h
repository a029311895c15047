#pragma once
#include <string>

namespace toolkit {

// Opens an address with the desktop's default handler (a web browser for
// web addresses). Returns at once; reports nothing.
void openUrl(const std::string& url);

}  // namespace toolkit

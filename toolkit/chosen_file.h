#pragma once
// Opening the file confirmed in the file-open dialog, on the event thread:
// it must never wait (a FIFO waits in open() for a writer, and the window
// with it) and it takes only a regular file.
#include <string>

#include "platform/unique_fd.h"

namespace toolkit {

struct ChosenFile {
  enum class Outcome { opened, missing, notRegular, refused };
  Outcome outcome = Outcome::refused;
  platform::UniqueFd fd;  // open for reading when opened
  // When missing or refused: "open PATH: reason", and the reason alone.
  std::string error, reason;
};

// Opens path for reading without waiting, in binary mode, not inherited by
// child processes; checks the opened file itself, so nothing can swap it in
// between. On Windows others may go on reading, writing or deleting it.
ChosenFile openChosenFile(const std::string& path);

}  // namespace toolkit

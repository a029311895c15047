#pragma once
// POSIX builds only: a read stream over a file descriptor.
#include "platform/read_stream.h"
#include "platform/unique_fd.h"

namespace platform {

ReadStream makeFdReadStream(UniqueFd fd);

}  // namespace platform

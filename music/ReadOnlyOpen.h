#pragma once

#include <string>

namespace pelmora {

// Opens a file for reading without ever waiting on the open itself: a FIFO
// or a device in a music file's place must not hold up the window's
// start-up. The descriptor (close-on-exec), or -1. What is read from it is
// the caller's to check (only a regular file is worth reading).
int OpenForReadingNow(const std::string& path);

} // namespace pelmora

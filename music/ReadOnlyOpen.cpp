/*
 * Wraps open with non-blocking flags, retrying when a signal interrupts it; other failures return
 * -1.
 */
#include "ReadOnlyOpen.h"

#include <cerrno>
#include <fcntl.h>

namespace pelmora {

int OpenForReadingNow(const std::string& path)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace pelmora

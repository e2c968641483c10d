/*
 * A detached thread sleeps out the bound, then ends the process without running destructors or
 * exit handlers.
 */
#include "EndWithin.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace pelmora {

void EndWithin(std::chrono::milliseconds bound, int status)
{
    std::thread([bound, status] {
        std::this_thread::sleep_for(bound);
        // _Exit need not flush open streams itself.
        std::fflush(nullptr);
        std::_Exit(status);
    }).detach();
}

} // namespace pelmora

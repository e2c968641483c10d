/*
 * The signal handler writes the signal's number as one byte into a socket pair; a notifier on the
 * other end wakes the event loop, where Drain emits received for each byte. The pair is global
 * because a handler gets no object pointer, so a second instance would overwrite the first's
 * descriptors.
 */
#include "UnixSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelmora {

namespace {
int pipeFds[2] = {-1, -1};

extern "C" void OnSignal(int signal)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] auto n = ::write(pipeFds[0], &byte, 1);
    errno = saved;
}
} // namespace

UnixSignals::UnixSignals(std::initializer_list<int> signalNumbers, QObject* parent) : QObject(parent)
{
    // Non-blocking, so a full socket cannot stall the handler and Drain's loop ends once the
    // socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeFds) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UnixSignals::Drain);
    // Installed last, so that the handler finds the socket open.
    for (int sig : signalNumbers) {
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(sig, &action, nullptr);
    }
}

UnixSignals::~UnixSignals()
{
    for (int fd : pipeFds)
        if (fd >= 0)
            ::close(fd);
    pipeFds[0] = pipeFds[1] = -1;
}

void UnixSignals::Drain()
{
    unsigned char byte = 0;
    while (::read(pipeFds[1], &byte, 1) == 1)
        emit received(byte);
}

} // namespace pelmora

#pragma once

#include <QProcess>
#include <QString>

namespace pelmora::testing {

// A private Xvfb on a display number it finds free itself, for tests
// that run the real program on a real X server (and may kill that server).
class PrivateXServer {
public:
    // Starts the server and waits until it accepts connections; false when
    // none could be started.
    bool Start();
    // Ends it: politely (terminate) or as a crash would (kill).
    void Stop(bool crash = false);
    ~PrivateXServer() { Stop(); }

    const QString& display() const { return display_; }
    bool running() const { return server_.state() == QProcess::Running; }

private:
    QProcess server_;
    QString display_;
};

} // namespace pelmora::testing

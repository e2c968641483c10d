#include "PrivateWeston.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace pelmora::testing {

bool PrivateWeston::Start(bool xwayland)
{
    if (!runtime_.isValid())
        return false;
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStringList args{"--backend=headless-backend.so", "--socket=" + socket(), "--idle-time=0",
                     "--width=1024", "--height=768", "--log=" + runtime_.path() + "/weston.log"};
    QStringList before;
    if (xwayland) {
        args << "--xwayland";
        before = QDir("/tmp/.X11-unix").entryList(QDir::System | QDir::Files);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    weston_.setProcessEnvironment(env);
    // Gone with the test, however the test ends.
    weston_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    weston_.setProcessChannelMode(QProcess::ForwardedChannels);
    weston_.start("weston", args);
    if (!weston_.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(15000);
    const QString path = runtime_.path() + "/" + socket();
    while (!QFile::exists(path) && weston_.state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(20);
    if (!QFile::exists(path))
        return false;
    if (xwayland) {
        // Weston opens the X socket at once and starts Xwayland on demand.
        while (xDisplay_.isEmpty() && !deadline.hasExpired()) {
            for (const QString& name : QDir("/tmp/.X11-unix").entryList(QDir::System | QDir::Files))
                if (!before.contains(name) && name.startsWith('X'))
                    xDisplay_ = ":" + name.mid(1);
            QThread::msleep(20);
        }
        return !xDisplay_.isEmpty();
    }
    return true;
}

PrivateWeston::~PrivateWeston()
{
    if (weston_.state() == QProcess::NotRunning)
        return;
    weston_.terminate();
    if (!weston_.waitForFinished(5000))
        weston_.kill();
}

} // namespace pelmora::testing

#include "PrivateWeston.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace pelmora::testing {

bool PrivateWeston::Start(bool xwayland)
{
    if (Launch(xwayland))
        return true;
    // What Weston said is the only clue to why it would not start.
    QFile log(runtime_.path() + "/weston.log");
    if (log.open(QIODevice::ReadOnly))
        qWarning("weston did not start; its log:\n%s", log.readAll().constData());
    else
        qWarning("weston did not start and left no log");
    return false;
}

bool PrivateWeston::Launch(bool xwayland)
{
    if (!runtime_.isValid())
        return false;
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStringList args{"--backend=headless-backend.so", "--socket=" + socket(), "--idle-time=0",
                     "--width=1024", "--height=768", "--log=" + runtime_.path() + "/weston.log"};
    if (xwayland)
        args << "--xwayland";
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
        // Weston opens the X socket at once and starts Xwayland on demand. Its
        // log names the display; a listing of /tmp/.X11-unix would miss a
        // display whose stale socket Weston took over.
        const QRegularExpression listening("xserver listening on display (:[0-9]+)");
        while (xDisplay_.isEmpty() && weston_.state() == QProcess::Running && !deadline.hasExpired()) {
            QFile log(runtime_.path() + "/weston.log");
            if (log.open(QIODevice::ReadOnly)) {
                const QRegularExpressionMatch match = listening.match(QString::fromUtf8(log.readAll()));
                if (match.hasMatch())
                    xDisplay_ = match.captured(1);
            }
            if (xDisplay_.isEmpty())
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

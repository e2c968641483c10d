#include "PrivateXServer.h"

#include <QDeadlineTimer>
#include <QFile>

namespace pelmora::testing {

bool PrivateXServer::Start()
{
    // Xvfb picks a free display number itself and writes it to its standard
    // output once it accepts connections. It also clears a lock left behind
    // by a server that was killed, which a number chosen here would have to
    // skip for ever.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!server_.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(15000);
    QByteArray number;
    while (!number.endsWith('\n') && server_.state() == QProcess::Running && !deadline.hasExpired()) {
        server_.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        number += server_.readAllStandardOutput();
    }
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    if (!ok || server_.state() != QProcess::Running) {
        Stop(true);
        return false;
    }
    display_ = QString(":%1").arg(n);
    return true;
}

void PrivateXServer::Stop(bool crash)
{
    if (server_.state() == QProcess::NotRunning)
        return;
    if (crash)
        server_.kill();
    else
        server_.terminate();
    server_.waitForFinished(5000);
    if (crash && !display_.isEmpty() && server_.state() == QProcess::NotRunning) {
        // A killed server leaves its lock and socket; they are ours to clear.
        const QString n = display_.mid(1);
        QFile::remove("/tmp/.X" + n + "-lock");
        QFile::remove("/tmp/.X11-unix/X" + n);
    }
}

} // namespace pelmora::testing

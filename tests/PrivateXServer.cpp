#include "PrivateXServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace pelmora::testing {

bool PrivateXServer::Start()
{
    for (int n = 90; n < 140; ++n) {
        const QString socket = QString("/tmp/.X11-unix/X%1").arg(n);
        if (QFile::exists(socket) || QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
            continue;
        server_.start("Xvfb", {QString(":%1").arg(n), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!server_.waitForStarted(5000))
            return false;
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(socket) && server_.state() == QProcess::Running && !deadline.hasExpired())
            QThread::msleep(20);
        if (server_.state() == QProcess::Running && QFile::exists(socket)) {
            display_ = QString(":%1").arg(n);
            return true;
        }
        server_.waitForFinished(1000); // the number was taken after all; try the next
    }
    return false;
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
}

} // namespace pelmora::testing

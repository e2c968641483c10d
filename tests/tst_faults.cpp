// The real executable on a private X server, in a hostile world: files that
// are FIFOs or directories where the settings, their lock and the music
// belong, and an X server that dies right after a new high score. The
// window appears and closes in bounded time, and no high score is lost.

#include "PrivateXServer.h"
#include "XDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace pelmora::testing;

namespace {

void MakeFifo(const QString& path) { QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }

int StoredHiScore(const QString& configFolder)
{
    QSettings stored(configFolder + "/Orvane.ini", QSettings::IniFormat);
    return stored.value("Pelmora/HIScore").toString().toInt();
}

} // namespace

class FaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsAndClosesWhateverSitsInAFilesPlace_data();
    void startsAndClosesWhateverSitsInAFilesPlace();
    void xServerDyingRightAfterAHighScoreKeepsIt();

private:
    // Starts the program (from program, default the built one) on display.
    void Start(QProcess& game, const QString& display, const QString& config, const QString& program = {});

    PrivateXServer x11_;
    XDriver x_;
};

void FaultsTest::initTestCase()
{
    QVERIFY(x11_.Start());
    QVERIFY(x_.Connect(x11_.display()));
}

void FaultsTest::cleanupTestCase()
{
    x_.Disconnect();
    x11_.Stop();
}

void FaultsTest::Start(QProcess& game, const QString& display, const QString& config, const QString& program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", config);
    env.remove("WAYLAND_DISPLAY");
    game.setProcessEnvironment(env);
    game.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    game.start(program.isEmpty() ? QStringLiteral(PELMORA_EXECUTABLE) : program, {});
    QVERIFY(game.waitForStarted(5000));
}

void FaultsTest::startsAndClosesWhateverSitsInAFilesPlace_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("the settings file is a FIFO") << "ini fifo";
    QTest::newRow("the settings file links to a FIFO") << "ini link";
    QTest::newRow("the settings lock is a directory") << "lock dir";
    QTest::newRow("BGM.mid is a FIFO") << "bgm fifo";
}

void FaultsTest::startsAndClosesWhateverSitsInAFilesPlace()
{
    QFETCH(QString, fault);
    QTemporaryDir config, program;
    const QString ini = config.path() + "/Orvane.ini";
    QString executable;
    if (fault == "ini fifo") {
        MakeFifo(ini);
    } else if (fault == "ini link") {
        MakeFifo(config.path() + "/a-fifo");
        QVERIFY(QFile::link(config.path() + "/a-fifo", ini));
    } else if (fault == "lock dir") {
        QVERIFY(QDir().mkpath(ini + ".lock"));
    } else {
        // A copy of the program in a folder of its own, a FIFO beside it.
        executable = program.path() + "/pelmora";
        QVERIFY(QFile::copy(PELMORA_EXECUTABLE, executable));
        MakeFifo(program.path() + "/BGM.mid");
    }

    QElapsedTimer clock;
    clock.start();
    QProcess game;
    Start(game, x11_.display(), config.path(), executable);
    const unsigned long window = x_.FindWindow("Pelmora", 2000);
    const qint64 shownAfter = clock.elapsed();
    if (!window)
        game.kill();
    QVERIFY2(window, "no window within 2 s");
    qInfo("window after %lld ms", shownAfter);

    // A game, then the close, which saves; in bounded time.
    x_.Focus(window);
    QTest::qWait(200);
    x_.Key("F2");
    QTest::qWait(200);
    clock.restart();
    ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
    const bool finished = game.waitForFinished(7000);
    if (!finished)
        game.kill();
    QVERIFY2(finished, "the game did not close");
    qInfo("closed after %lld ms", clock.elapsed());
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
    QSettings stored(ini, QSettings::IniFormat);
    QCOMPARE(stored.value("Pelmora/GameMode").toString(), QStringLiteral("6"));
}

void FaultsTest::xServerDyingRightAfterAHighScoreKeepsIt()
{
    // A display of its own, which dies as the new high score is taken: Qt
    // ends the program at once, so no close path runs.
    PrivateXServer dying;
    QVERIFY(dying.Start());
    XDriver x;
    QVERIFY(x.Connect(dying.display()));
    QTemporaryDir config;
    QProcess game;
    Start(game, dying.display(), config.path());
    const unsigned long window = x.FindWindow("Pelmora", 15000);
    QVERIFY(window);
    x.Focus(window);
    QTest::qWait(200);
    x.Key("F2");
    QTest::qWait(300);
    x.ClickWholeGame(x.BoardOrigin(window));
    QTest::qWait(500); // the congratulation is up
    x.Key("Return");
    QTest::qWait(100);
    x.Disconnect();
    dying.Stop(/*crash=*/true);

    const bool finished = game.waitForFinished(10000);
    if (!finished)
        game.kill();
    QVERIFY2(finished, "the game outlived its display");
    const int hiScore = StoredHiScore(config.path());
    QVERIFY2(hiScore >= 1000, qPrintable(QString("stored high score %1").arg(hiScore)));
}

QTEST_GUILESS_MAIN(FaultsTest)
#include "tst_faults.moc"

// The real executable on a private X server, in a hostile world: files that
// are FIFOs or directories where the settings, their lock and the music
// belong, and an X server that dies right after a new high score. The
// window appears and closes in bounded time, and no high score is lost.

#include "PrivateXServer.h"
#include "PrivateHome.h"
#include "XDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>

using namespace pelmora::testing;

namespace {

void MakeFifo(const QString& path) { QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }

int StoredHiScore(const QString& configFolder)
{
    QSettings stored(configFolder + "/Orvane.ini", QSettings::IniFormat);
    return stored.value("Pelmora/HIScore").toString().toInt();
}

// A private PulseAudio with a null sink, which a test can freeze as a hung
// sound server would be.
class PrivatePulseAudio {
public:
    bool Start()
    {
        if (!runtime_.isValid())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.setStandardOutputFile(QProcess::nullDevice());
        server_.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                                     "-L", "module-null-sink", "-L", "module-native-protocol-unix auth-anonymous=1"});
        if (!server_.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(Socket()) && clock.elapsed() < 10000 && server_.state() == QProcess::Running)
            QThread::msleep(20);
        return QFile::exists(Socket());
    }
    ~PrivatePulseAudio()
    {
        Thaw();
        server_.kill();
        server_.waitForFinished(5000);
    }
    // Killed as a crash would end it, then started again on the same socket.
    bool Restart(std::chrono::milliseconds away = std::chrono::milliseconds(0))
    {
        server_.kill();
        server_.waitForFinished(5000);
        QFile::remove(Socket());
        QThread::msleep(static_cast<unsigned long>(away.count()));
        return Start();
    }
    // The loudest sample at the null sink's monitor over three seconds (a
    // new recording hears what is played only after a moment: the sink
    // renders ahead while nobody listens).
    int Loudest() const
    {
        QProcess parec;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", Address());
        parec.setProcessEnvironment(env);
        parec.start("parec", {"--device=null.monitor", "--raw", "--format=s16le", "--channels=1", "--rate=22050"});
        if (!parec.waitForStarted(5000))
            return -1;
        QTest::qWait(3000);
        parec.kill();
        parec.waitForFinished(5000);
        const QByteArray pcm = parec.readAllStandardOutput();
        int loudest = 0;
        for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
            loudest = std::max(loudest, std::abs(int(qint16(quint8(pcm[i]) | quint8(pcm[i + 1]) << 8))));
        return loudest;
    }
    // Where it listens, known before it starts.
    QString Socket() const { return runtime_.path() + "/pulse/native"; }
    QString Address() const { return "unix:" + Socket(); }
    void Freeze() { ::kill(static_cast<pid_t>(server_.processId()), SIGSTOP); }
    void Thaw() { ::kill(static_cast<pid_t>(server_.processId()), SIGCONT); }
    // How many streams play into it now.
    int Streams() const
    {
        QProcess pactl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", Address());
        pactl.setProcessEnvironment(env);
        pactl.start("pactl", {"list", "short", "sink-inputs"});
        if (!pactl.waitForFinished(5000))
            return -1;
        return int(pactl.readAllStandardOutput().count('\n'));
    }

private:
    QTemporaryDir runtime_;
    QProcess server_;
};

constexpr unsigned long White = 0xFFFFFF;

} // namespace

class FaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsAndClosesWhateverSitsInAFilesPlace_data();
    void startsAndClosesWhateverSitsInAFilesPlace();
    void dyingAroundTheCongratulationKeepsTheScore_data();
    void dyingAroundTheCongratulationKeepsTheScore();
    void frozenSoundServerHoldsUpNothing_data();
    void frozenSoundServerHoldsUpNothing();
    void theMusicSwitchTriesAServerThatCameBackAtOnce();
    void musicComesBackAfterTheSoundServerRestarts();
    void musicSwitchedOffAndOnPlaysAgain_data();
    void musicSwitchedOffAndOnPlaysAgain();
    void theVolumeIsHeardAtTheSinkAndKept_data();
    void theVolumeIsHeardAtTheSinkAndKept();

private:
    // Starts the program (from program, default the built one) on display,
    // with pulse as its sound server when given.
    void Start(QProcess& game, const QString& display, const QString& config, const QString& program = {},
               const QString& pulse = {});

    // The music switch from the keyboard: Game, Settings, its first item.
    void FlipMusicSwitch();
    bool FocusWindow();
    // Starts the game with its sound going to pulse, deals with F2 and
    // waits (up to 5 s) until its music plays there.
    bool DealWithMusic(PrivatePulseAudio& pulse, QProcess& game, const QString& config, const QString& program = {});
    // Both ways the game plays its tune: from the built program's folder
    // (its stream), and from a copy of the program with the tune and its
    // SoundFont but no stream (through the synth, as a player's own file).
    static void TuneWays();
    static QString ProgramFor(const QString& way, const QTemporaryDir& folder);

    PrivateXServer x11_;
    XDriver x_;
};

// The game's window found and given the keyboard.
bool FaultsTest::FocusWindow()
{
    const unsigned long window = x_.FindWindow("Pelmora", 5000);
    if (!window)
        return false;
    x_.Focus(window);
    QTest::qWait(200);
    return true;
}

void FaultsTest::FlipMusicSwitch()
{
    x_.Key("g", "Alt_L");
    QTest::qWait(150);
    x_.Key("s");
    QTest::qWait(150);
    x_.Key("Return");
    QTest::qWait(150);
}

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

void FaultsTest::Start(QProcess& game, const QString& display, const QString& config, const QString& program,
                       const QString& pulse)
{
    QProcessEnvironment env = pelmora::testing::PrivateHome(config);
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    if (!pulse.isEmpty())
        env.insert("PULSE_SERVER", pulse);
    game.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (program.isEmpty())
        pelmora::testing::StartRealGame(game, env);
    else
        pelmora::testing::StartRealGame(game, env, {}, program);
    QVERIFY(game.waitForStarted(5000));
}

void FaultsTest::startsAndClosesWhateverSitsInAFilesPlace_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("the settings file is a FIFO") << "ini fifo";
    QTest::newRow("the settings file links to a FIFO") << "ini link";
    QTest::newRow("the settings lock is a directory") << "lock dir";
    QTest::newRow("BGM.mid is a FIFO") << "bgm fifo";
    QTest::newRow("BGM.flac is a FIFO") << "stream fifo";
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
        if (fault == "stream fifo")
            QVERIFY(QFile::copy(QFileInfo(PELMORA_EXECUTABLE).absolutePath() + "/BGM.mid", program.path() + "/BGM.mid"));
        MakeFifo(program.path() + (fault == "stream fifo" ? "/BGM.flac" : "/BGM.mid"));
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
    x_.DealNewGame(window);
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

void FaultsTest::dyingAroundTheCongratulationKeepsTheScore_data()
{
    QTest::addColumn<QString>("death");
    QTest::addColumn<bool>("answered"); // the congratulation dismissed first
    QTest::newRow("the X server dies right after the box is answered") << "display" << true;
    QTest::newRow("the X server dies while the box is open") << "display" << false;
    QTest::newRow("SIGKILL while the box is open") << "kill" << false;
}

void FaultsTest::dyingAroundTheCongratulationKeepsTheScore()
{
    // A display of its own, which may die: Qt then ends the program at
    // once, so no close path runs. The new high score is on disk before the
    // congratulation opens, so neither that, nor a kill while the box waits
    // for the player, loses it.
    QFETCH(QString, death);
    QFETCH(bool, answered);
    PrivateXServer display;
    QVERIFY(display.Start());
    XDriver x;
    QVERIFY(x.Connect(display.display()));
    QTemporaryDir config;
    QProcess game;
    Start(game, display.display(), config.path());
    const unsigned long window = x.FindWindow("Pelmora", 15000);
    QVERIFY(window);
    x.DealNewGame(window);
    x.ClickWholeGame(x.BoardOrigin(window));
    QTest::qWait(500); // the congratulation is up
    if (answered) {
        x.Key("Return");
        QTest::qWait(300); // long enough for the key, far shorter than any close
    }
    if (death == "kill") {
        game.kill();
    } else {
        x.Disconnect();
        display.Stop(/*crash=*/true);
    }
    const bool finished = game.waitForFinished(10000);
    if (!finished)
        game.kill();
    QVERIFY2(finished, "the game outlived its display");
    const int hiScore = StoredHiScore(config.path());
    QVERIFY2(hiScore >= 1000, qPrintable(QString("stored high score %1").arg(hiScore)));
}

void FaultsTest::frozenSoundServerHoldsUpNothing_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("frozen before the first game") << "before F2";
    QTest::newRow("frozen while the music plays, then the switch") << "during music";
}

void FaultsTest::frozenSoundServerHoldsUpNothing()
{
    // A sound server that stops answering (here: SIGSTOP) makes the music
    // late or silent, never the game: the board is dealt and answers at
    // once, and Exit saves and ends within the close's bound for sound.
    QFETCH(QString, when);
    PrivatePulseAudio pulse;
    QVERIFY(pulse.Start());
    QTemporaryDir config;
    QProcess game;
    Start(game, x11_.display(), config.path(), {}, pulse.Address());
    const unsigned long window = x_.FindWindow("Pelmora", 5000);
    QVERIFY(window);
    const QPoint board = x_.BoardOrigin(window);
    const QPoint firstCell = board + QPoint(15, 15);
    x_.Focus(window);
    QTest::qWait(200);
    QCOMPARE(x_.PixelAt(firstCell.x(), firstCell.y()), White);

    QElapsedTimer clock;
    if (when == "before F2") {
        pulse.Freeze();
        clock.start();
        x_.Key("F2");
        QTRY_VERIFY_WITH_TIMEOUT(x_.PixelAt(firstCell.x(), firstCell.y()) != White, 500);
        qInfo("dealt %lld ms after F2", clock.elapsed());
    } else {
        x_.Key("F2");
        QTRY_COMPARE_WITH_TIMEOUT(pulse.Streams(), 1, 5000); // the music plays
        pulse.Freeze();
        clock.start();
        FlipMusicSwitch();
        // The window still answers a click at once.
        x_.Click(firstCell.x(), firstCell.y());
        QTRY_COMPARE_WITH_TIMEOUT(x_.PixelAt(firstCell.x(), firstCell.y()), White, 1000);
        qInfo("switched and cleared a block in %lld ms", clock.elapsed());
        QVERIFY2(clock.elapsed() < 1500, "the window waited for the sound server");
        QSettings stored(config.path() + "/Orvane.ini", QSettings::IniFormat);
        QCOMPARE(stored.value("Pelmora/BGM").toString(), QStringLiteral("False"));
    }

    // Exit from the menu: saves, then ends without waiting on the server
    // for longer than its bound.
    x_.Key("g", "Alt_L");
    QTest::qWait(150);
    x_.Key("e");
    clock.restart();
    const bool finished = game.waitForFinished(4000);
    qInfo("ended %lld ms after Exit", clock.elapsed());
    pulse.Thaw();
    if (!finished)
        game.kill();
    QVERIFY2(finished, "the game waited for the frozen sound server at Exit");
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QSettings stored(config.path() + "/Orvane.ini", QSettings::IniFormat);
    QCOMPARE(stored.value("Pelmora/GameMode").toString(), QStringLiteral("6"));
}

void FaultsTest::theMusicSwitchTriesAServerThatCameBackAtOnce()
{
    // No sound server when the first game starts: the music fails quietly
    // and tries again by itself. The server appears a moment later and the
    // music finds it with no step of the player's; switching the music off
    // and on is the player asking for it, and it plays at once.
    PrivatePulseAudio pulse; // not started yet
    QTemporaryDir config;
    QProcess game;
    Start(game, x11_.display(), config.path(), {}, pulse.Address());
    QVERIFY(FocusWindow());
    x_.Key("F2");
    QTest::qWait(1000); // the start has failed by now
    QElapsedTimer clock;
    clock.start();
    QVERIFY(pulse.Start());
    QTRY_COMPARE_WITH_TIMEOUT(pulse.Streams(), 1, 5000);
    qInfo("music found the server %lld ms after it was started", clock.elapsed());
    FlipMusicSwitch(); // off
    QTRY_COMPARE_WITH_TIMEOUT(pulse.Streams(), 0, 3000);
    clock.restart();
    FlipMusicSwitch(); // on
    QTRY_COMPARE_WITH_TIMEOUT(pulse.Streams(), 1, 3000);
    qInfo("music back %lld ms after the switch", clock.elapsed());
    ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
    QVERIFY(game.waitForFinished(5000));
}

void FaultsTest::TuneWays()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("the shipped tune's stream") << "stream";
    QTest::newRow("the synth") << "synth";
}

QString FaultsTest::ProgramFor(const QString& way, const QTemporaryDir& folder)
{
    if (way == "stream")
        return {};
    const QString built = QFileInfo(PELMORA_EXECUTABLE).absolutePath();
    for (const char* name : {"pelmora", "BGM.mid", "BGM.sf2"})
        if (!QFile::copy(built + "/" + name, folder.path() + "/" + name))
            return {};
    return folder.path() + "/pelmora";
}

bool FaultsTest::DealWithMusic(PrivatePulseAudio& pulse, QProcess& game, const QString& config, const QString& program)
{
    Start(game, x11_.display(), config, program, pulse.Address());
    if (!FocusWindow())
        return false;
    x_.Key("F2");
    QDeadlineTimer deadline(5000);
    while (pulse.Streams() != 1 && !deadline.hasExpired())
        QTest::qWait(50);
    return pulse.Streams() == 1;
}

void FaultsTest::musicComesBackAfterTheSoundServerRestarts()
{
    // The sound server crashes and is started again (as a desktop restarts
    // it) under a game left untouched, twenty times in a row: each time the
    // music plays again by itself within 3 s of the server's return, and is
    // heard at the server's monitor; then the server hangs for 10 s.
    PrivatePulseAudio pulse;
    QVERIFY(pulse.Start());
    QTemporaryDir config;
    QProcess game;
    QVERIFY(DealWithMusic(pulse, game, config.path()));
    QList<qint64> back;
    for (int restart = 0; restart < 20; ++restart) {
        // Away for a moment or for seconds, as a desktop's restart takes.
        QVERIFY(pulse.Restart(std::chrono::milliseconds(restart % 5 * 700)));
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(pulse.Streams(), 1, 3000);
        back.append(clock.elapsed());
        if (restart % 5 == 4) { // heard, not only connected
            const int loudest = pulse.Loudest();
            QVERIFY2(loudest > 300, qPrintable(QString("restart %2: loudest sample %1").arg(loudest).arg(restart)));
        }
    }
    QString times;
    for (qint64 ms : back)
        times += QString::number(ms) + ' ';
    qInfo("a stream again after the server came back, in ms: %s", qPrintable(times));
    // Frozen for ten seconds and thawed: heard again within the 3 s after.
    pulse.Freeze();
    QTest::qWait(10000);
    pulse.Thaw();
    QCOMPARE(pulse.Streams(), 1);
    const int loudest = pulse.Loudest();
    QVERIFY2(loudest > 300, qPrintable(QString("after the thaw: loudest sample %1").arg(loudest)));
    QCOMPARE(game.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
    QVERIFY(game.waitForFinished(5000));
}

void FaultsTest::musicSwitchedOffAndOnPlaysAgain_data() { TuneWays(); }

void FaultsTest::musicSwitchedOffAndOnPlaysAgain()
{
    // Switched off, the music hands back what it loaded, down to the code
    // pages of the sound server's libraries that stay loaded; switched on
    // again, it plays through those same libraries, again and again.
    QFETCH(QString, way);
    QTemporaryDir folder;
    const QString program = ProgramFor(way, folder);
    QVERIFY(way == "stream" || !program.isEmpty());
    PrivatePulseAudio pulse;
    QVERIFY(pulse.Start());
    QTemporaryDir config;
    QProcess game;
    QVERIFY(DealWithMusic(pulse, game, config.path(), program));
    for (int round = 0; round < 2; ++round) {
        FlipMusicSwitch(); // off
        QTRY_COMPARE_WITH_TIMEOUT(pulse.Streams(), 0, 3000);
        FlipMusicSwitch(); // on
        QTRY_COMPARE_WITH_TIMEOUT(pulse.Streams(), 1, 3000);
    }
    QTest::qWait(500);
    QCOMPARE(game.state(), QProcess::Running);
    QCOMPARE(pulse.Streams(), 1);
    ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
    QVERIFY(game.waitForFinished(5000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
}

void FaultsTest::theVolumeIsHeardAtTheSinkAndKept_data() { TuneWays(); }

void FaultsTest::theVolumeIsHeardAtTheSinkAndKept()
{
    // The volume keys change what the sink hears at once, on the same
    // stream (the music is not restarted), and the level is stored.
    QFETCH(QString, way);
    QTemporaryDir folder;
    const QString program = ProgramFor(way, folder);
    QVERIFY(way == "stream" || !program.isEmpty());
    PrivatePulseAudio pulse;
    QVERIFY(pulse.Start());
    QTemporaryDir config;
    QProcess game;
    QVERIFY(DealWithMusic(pulse, game, config.path(), program));
    // The synth is loaded only when it plays.
    QFile maps(QString("/proc/%1/maps").arg(game.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QCOMPARE(maps.readAll().contains("libfluidsynth"), way == "synth");
    const int full = pulse.Loudest();
    QVERIFY2(full > 300, qPrintable(QString("full: loudest sample %1").arg(full)));
    for (int step = 0; step < 4; ++step)
        x_.Key("minus");
    // What the server holds already (under a second) plays out first, and
    // the reverb dies away.
    QTest::qWait(2500);
    const int off = pulse.Loudest();
    QVERIFY2(off < full / 50, qPrintable(QString("off: loudest sample %1").arg(off)));
    QCOMPARE(pulse.Streams(), 1);
    x_.Key("equal");
    x_.Key("equal");
    QTest::qWait(1500);
    const int half = pulse.Loudest();
    QVERIFY2(half > 100 && half < full, qPrintable(QString("half: %1, full: %2").arg(half).arg(full)));
    QSettings stored(config.path() + "/Orvane.ini", QSettings::IniFormat);
    QCOMPARE(stored.value("Pelmora/Volume").toString(), QStringLiteral("50"));
    ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
    QVERIFY(game.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(FaultsTest)
#include "tst_faults.moc"

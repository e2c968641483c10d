// The game on a real Wayland compositor, a private headless Weston: natively
// through Qt's Wayland plugin; through Xwayland, which the game prefers
// where it is offered, where a window manager's maximising changes nothing
// (message boxes: tst_window); and, with neither X11 nor Qt's Wayland plugin,
// one plain line instead of an abort.
//
// The in-process case needs the Wayland platform from the start, so this
// test starts its compositor before its QApplication exists.

#include "PlatformChoice.h"
#include "PrivateWeston.h"
#include "Settings.h"
#include "WindowFixture.h"
#include "XDriver.h"

#include <QApplication>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <csignal>

using namespace pelmora;
using namespace pelmora::testing;

namespace {

PrivateWeston* compositor = nullptr;

// The real program's environment in a Wayland session: its compositor,
// X11 (Xwayland) only when display is given.
QProcessEnvironment SessionEnvironment(const PrivateWeston& weston, const QString& config, const QString& display = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", weston.runtimeDir());
    env.insert("WAYLAND_DISPLAY", weston.socket());
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    env.insert("XDG_CONFIG_HOME", config);
    return env;
}

void EndBySigtermAndCheckSaved(QProcess& game, const QString& config)
{
    ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
    QVERIFY(game.waitForFinished(10000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
    QSettings stored(config + "/Orvane.ini", QSettings::IniFormat);
    QCOMPARE(stored.value("Pelmora/GameMode").toString(), QStringLiteral("6"));
}

} // namespace

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void nativelyItDealsAndPlays();
    void nativelyTheRealProgramRunsAndSaves();
    void throughXwaylandMaximisingChangesNothing();
    void withNeitherItSaysWhatToInstall();
};

void WaylandTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QFile::remove(settings::SettingsFilePath());
}

void WaylandTest::nativelyItDealsAndPlays()
{
    WindowRig rig(std::make_unique<SeededRandom>(2));
    QTest::qWait(300);
    const QSize size = rig.window->size();
    auto& core = rig.window->core();
    rig.Action("GameStart")->trigger();
    for (int row = 1; row <= 4; ++row)
        rig.Click(3, row);
    QCOMPARE(core.GetClearedCount(), 4);
    const QImage board = WindowRig::Grab(rig.GamePic());
    QVERIFY(ShowsTile(board, 0, 0, core.GetCell(1, 1)));
    QCOMPARE(board.pixel(75, 15), qRgb(255, 255, 255)); // cleared
    // No title bar of Qt's own (and so no maximise button in it); the size
    // is the fixed one.
    QCOMPARE(rig.window->windowHandle()->frameMargins(), QMargins());
    QTest::qWait(300);
    QCOMPARE(rig.window->size(), size);
}

void WaylandTest::nativelyTheRealProgramRunsAndSaves()
{
    QTemporaryDir config;
    QProcess game;
    game.setProcessEnvironment(SessionEnvironment(*compositor, config.path()));
    game.setProcessChannelMode(QProcess::ForwardedChannels);
    game.start(PELMORA_EXECUTABLE, {});
    QVERIFY(game.waitForStarted(5000));
    QTest::qWait(1500);
    QCOMPARE(game.state(), QProcess::Running);
    EndBySigtermAndCheckSaved(game, config.path());
}

void WaylandTest::throughXwaylandMaximisingChangesNothing()
{
    PrivateWeston weston;
    QVERIFY(weston.Start(/*xwayland=*/true));
    QTemporaryDir config;
    QProcess game;
    game.setProcessEnvironment(SessionEnvironment(weston, config.path(), weston.xDisplay()));
    game.setProcessChannelMode(QProcess::ForwardedChannels);
    game.start(PELMORA_EXECUTABLE, {});
    QVERIFY(game.waitForStarted(5000));

    // The window is an X11 window on Xwayland.
    XDriver x;
    QVERIFY(x.Connect(weston.xDisplay()));
    const unsigned long window = x.FindWindow("Pelmora", 15000);
    QVERIFY2(window, "the window did not appear on Xwayland");
    QTest::qWait(500);
    const QSize size = x.Geometry(window).size();
    x.RequestMaximise(window);
    QTest::qWait(700);
    QCOMPARE(x.Geometry(window).size(), size);
    QCOMPARE(game.state(), QProcess::Running);

    x.Disconnect();
    EndBySigtermAndCheckSaved(game, config.path());
}

void WaylandTest::withNeitherItSaysWhatToInstall()
{
    // No X11, and Qt finds no Wayland plugin (its plugin folder is empty).
    QTemporaryDir config, noPlugins;
    QProcess game;
    QProcessEnvironment env = SessionEnvironment(*compositor, config.path());
    env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", noPlugins.path());
    game.setProcessEnvironment(env);
    game.start(PELMORA_EXECUTABLE, {});
    QVERIFY(game.waitForFinished(10000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit); // no abort
    QCOMPARE(game.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(game.readAllStandardError());
    QVERIFY2(said.startsWith("pelmora: ") && said.contains("qt6-wayland") && said.count('\n') == 1, qPrintable(said));
}

int main(int argc, char** argv)
{
    PrivateWeston weston;
    if (!weston.Start()) {
        std::fprintf(stderr, "Weston could not be started\n");
        return 1;
    }
    compositor = &weston;
    qputenv("XDG_RUNTIME_DIR", weston.runtimeDir().toLocal8Bit());
    qputenv("WAYLAND_DISPLAY", weston.socket().toLocal8Bit());
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    ChoosePlatform(); // as the program does
    QApplication app(argc, argv);
    WaylandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland.moc"

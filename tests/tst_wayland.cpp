// The game on a real Wayland compositor, a private headless Weston: natively
// through Qt's Wayland plugin, maximised and full screen at the sizes the
// compositor configures; through Xwayland, which the game prefers where it
// is offered, maximised by the window manager; and, with neither X11 nor
// Qt's Wayland plugin, one plain line instead of an abort.
//
// The in-process case needs the Wayland platform from the start, so this
// test starts its compositor before its QApplication exists.

#include "PlatformChoice.h"
#include "PrivateWeston.h"
#include "PrivateHome.h"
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
    QProcessEnvironment env = testing::PrivateHome(config);
    env.insert("XDG_RUNTIME_DIR", weston.runtimeDir());
    env.insert("WAYLAND_DISPLAY", weston.socket());
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    return env;
}

void EndBySigtermAndCheckSaved(QProcess& game, const QString& config, const QString& shape = {})
{
    ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
    QVERIFY(game.waitForFinished(10000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
    QSettings stored(config + "/Orvane.ini", QSettings::IniFormat);
    QCOMPARE(stored.value("Pelmora/GameMode").toString(), QStringLiteral("6"));
    if (!shape.isEmpty())
        QCOMPARE(stored.value("Pelmora/Window").toString(), shape);
}

// True when the board shows cell (1, 1)'s tile whole, at the size the
// window's geometry gives it now.
bool ShowsFirstTileAtItsSize(WindowRig& rig)
{
    QImage board = WindowRig::Grab(rig.GamePic());
    board.setDevicePixelRatio(1);
    const WindowGeometry& geometry = rig.window->Geometry();
    const QRect cell = geometry.CellRect(1, 1);
    const int colour = rig.window->core().GetCell(1, 1);
    return board.copy(cell)
        == artwork::RenderTileStrip(cell.size(), geometry.PictureScale()).copy(colour * cell.width(), 0, cell.width(), cell.height());
}

} // namespace

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void nativelyItDealsAndPlays();
    void nativelyMaximisedAndFullScreenItFillsTheSpace();
    void nativelyQuickF11AndEscapeEndWhereAsked_data();
    void nativelyQuickF11AndEscapeEndWhereAsked();
    void nativelyTheRealProgramRunsAndSaves();
    void throughXwaylandMaximisedItFillsTheSpace();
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
    QTest::qWait(300);
    QCOMPARE(rig.window->size(), size);
}

void WaylandTest::nativelyMaximisedAndFullScreenItFillsTheSpace()
{
    // A maximised or full-screen surface must take the size the compositor
    // configures; one that did not would end the Wayland connection, and
    // this process with it.
    WindowRig rig(std::make_unique<SeededRandom>(5));
    rig.Action("GameStart")->trigger();
    QTest::qWait(300);
    const QSize own = rig.window->size();
    const int ownBoard = rig.GamePic()->width();
    rig.window->showMaximized();
    QTRY_VERIFY(rig.window->isMaximized() && rig.window->size().height() > own.height());
    QTRY_VERIFY(rig.GamePic()->width() > ownBoard);
    QVERIFY(ShowsFirstTileAtItsSize(rig));

    rig.window->showFullScreen();
    QTRY_COMPARE(rig.window->size(), rig.window->screen()->size()); // Weston's output: 1024 x 768
    QVERIFY(ShowsFirstTileAtItsSize(rig));
    rig.Click(1, 1); // the fixture's click knows only its own size: the press still lands in (1, 1)
    QCOMPARE(rig.window->core().GetClearedCount(), 1);

    rig.window->showNormal();
    QTRY_COMPARE(rig.window->size(), own);
    QTRY_COMPARE(rig.GamePic()->width(), ownBoard);
    QTest::qWait(300);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
}

void WaylandTest::nativelyQuickF11AndEscapeEndWhereAsked_data()
{
    // Keys pressed faster than the compositor answers: its answers to the
    // first ones arrive after the last. Each F11 toggles what the player
    // last asked for; Escape leaves it.
    // (Through their actions, as the shortcuts would: the headless
    // compositor gives no window the keyboard.)
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("F11 Escape F11") << QList<int>{Qt::Key_F11, Qt::Key_Escape, Qt::Key_F11} << true;
    QTest::newRow("F11 F11 F11") << QList<int>{Qt::Key_F11, Qt::Key_F11, Qt::Key_F11} << true;
    QTest::newRow("F11 F11") << QList<int>{Qt::Key_F11, Qt::Key_F11} << false;
    QTest::newRow("F11 Escape F11 Escape") << QList<int>{Qt::Key_F11, Qt::Key_Escape, Qt::Key_F11, Qt::Key_Escape}
                                           << false;
    QTest::newRow("F11 Escape Escape") << QList<int>{Qt::Key_F11, Qt::Key_Escape, Qt::Key_Escape} << false;
}

void WaylandTest::nativelyQuickF11AndEscapeEndWhereAsked()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, fullScreen);
    QFile::remove(settings::SettingsFilePath()); // not full screen from the row before
    WindowRig rig(std::make_unique<SeededRandom>(5));
    QTest::qWait(300);
    const QSize own = rig.window->size();
    const auto press = [&](int key) {
        rig.Action(key == Qt::Key_F11 ? "FullScreen" : "LeaveFullScreen")->trigger();
    };
    for (int key : keys)
        press(key);
    // Settled: the compositor's last answer is in, and stays.
    if (fullScreen)
        QTRY_COMPARE_WITH_TIMEOUT(rig.window->size(), rig.window->screen()->size(), 5000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(rig.window->size(), own, 5000);
    QTest::qWait(1500);
    QCOMPARE(rig.window->isFullScreen(), fullScreen);
    QCOMPARE(rig.window->size(), fullScreen ? rig.window->screen()->size() : own);
    // And the next F11 does what it says from there.
    press(Qt::Key_F11);
    QTRY_COMPARE_WITH_TIMEOUT(rig.window->isFullScreen(), !fullScreen, 5000);
    QTest::qWait(1500);
    QCOMPARE(rig.window->isFullScreen(), !fullScreen);
    QCOMPARE(rig.window->size(), fullScreen ? own : rig.window->screen()->size());
}

void WaylandTest::nativelyTheRealProgramRunsAndSaves()
{
    // Left full screen last time: it opens full screen, natively.
    QTemporaryDir config;
    QFile ini(config.path() + "/Orvane.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Pelmora]\nGameMode=6\nWindow=FullScreen\n");
    ini.close();
    QProcess game;
    game.setProcessChannelMode(QProcess::ForwardedChannels);
    testing::StartRealGame(game, SessionEnvironment(*compositor, config.path()));
    QVERIFY(game.waitForStarted(5000));
    QTest::qWait(1500);
    QCOMPARE(game.state(), QProcess::Running);
    EndBySigtermAndCheckSaved(game, config.path(), QStringLiteral("FullScreen"));
}

void WaylandTest::throughXwaylandMaximisedItFillsTheSpace()
{
    PrivateWeston weston;
    QVERIFY(weston.Start(/*xwayland=*/true));
    QTemporaryDir config;
    QProcess game;
    game.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = SessionEnvironment(weston, config.path(), weston.xDisplay());
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    env.insert("QT_QPA_PLATFORM", "xcb"); // Qt's own choice is native: X11 as a player chooses it
#endif
    testing::StartRealGame(game, env);
    QVERIFY(game.waitForStarted(5000));

    // The window is an X11 window on Xwayland.
    XDriver x;
    QVERIFY(x.Connect(weston.xDisplay()));
    const unsigned long window = x.FindWindow("Pelmora", 15000);
    QVERIFY2(window, "the window did not appear on Xwayland");
    QTest::qWait(500);
    const QSize size = x.Geometry(window).size();
    x.RequestMaximise(window);
    QTRY_VERIFY(x.Geometry(window).height() > size.height() && x.Geometry(window).width() > size.width());
    QTest::qWait(300);
    QCOMPARE(game.state(), QProcess::Running);

    x.Disconnect();
    EndBySigtermAndCheckSaved(game, config.path(), QStringLiteral("Maximized"));
}

void WaylandTest::withNeitherItSaysWhatToInstall()
{
    // No X11, and Qt finds no Wayland plugin (its plugin folder is empty).
    QTemporaryDir config, noPlugins;
    QProcess game;
    QProcessEnvironment env = SessionEnvironment(*compositor, config.path());
    env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", noPlugins.path());
    testing::StartRealGame(game, env);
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

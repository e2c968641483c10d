// The real executable on a private X server: start it with a fresh config
// folder, play a whole game with real clicks, close it in each way a player
// or the system can, and check that the high score was saved and is shown
// at the next start.

#include "Settings.h"
#include "TarvikFrm.h"
#include "AreaLabel.h"
#include "WindowTexts.h"
#include "PrivateXServer.h"
#include "PrivateHome.h"
#include "Records.h"
#include "XDriver.h"
#include "FileHelpers.h"

#include <QElapsedTimer>
#include "RecordingPorts.h"
#include "ScriptedRandom.h"
#include "Artwork.h"
#include "GameCore.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <csignal>

using namespace pelmora;
using namespace pelmora::testing;

namespace {
const QRgb* BrickShadesBegin() { return artwork::BrickShades.data(); }
const QRgb* BrickShadesEnd() { return artwork::BrickShades.data() + artwork::BrickShades.size(); }
} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void closingSavesTheHighScore_data();
    void closingSavesTheHighScore();
    void windowIconAndStartupNotification();
    void firstFrameStartsNoPaintingThreads();
    void wholeGameWithTheKeyboardAlone();
    void darkDesktopThemeKeepsTheGamesOwnLook();
    void aDealByNumberIsTheSameBoardEveryTime();
    void tiledByI3TheGameFillsItsTile();
    void closingNeverWaitsOnAClipboardManager();
    void withoutADisplayItSaysSoPlainly_data();
    void withoutADisplayItSaysSoPlainly();

private:
    // Starts the real program on the private X server with its own config
    // folder and any further variables.
    void Launch(QProcess& game, const QString& config, const QList<QPair<QString, QString>>& extra = {},
                const QStringList& arguments = {});
    // Closes the game as a desktop does (SIGTERM); whether it ended in time.
    static bool Terminate(QProcess& game);

    PrivateXServer x11_;
    QString display_;
    XDriver x_;
};

void EndToEndTest::Launch(QProcess& game, const QString& config, const QList<QPair<QString, QString>>& extra,
                          const QStringList& arguments)
{
    QProcessEnvironment env = testing::PrivateHome(config);
    env.insert("DISPLAY", display_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    for (const auto& [name, value] : extra)
        env.insert(name, value);
    game.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    testing::StartRealGame(game, env, arguments);
}

bool EndToEndTest::Terminate(QProcess& game)
{
    ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
    return game.waitForFinished(10000);
}

void EndToEndTest::initTestCase()
{
    QVERIFY(x11_.Start());
    display_ = x11_.display();
    QVERIFY(x_.Connect(display_));
}

void EndToEndTest::cleanupTestCase()
{
    x_.Disconnect();
    x11_.Stop();
}

void EndToEndTest::closingSavesTheHighScore_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit menu item") << "exit";
    QTest::newRow("close box") << "closebox";
    QTest::newRow("SIGTERM") << "TERM";
    QTest::newRow("SIGINT") << "INT";
    QTest::newRow("SIGHUP") << "HUP";
    QTest::newRow("SIGTERM while the congratulation is open") << "TERM-in-dialog";
}

void EndToEndTest::closingSavesTheHighScore()
{
    QFETCH(QString, how);
    QTemporaryDir config, elsewhere;
    QProcess game;
    game.setWorkingDirectory(elsewhere.path());
    Launch(game, config.path());
    QVERIFY(game.waitForStarted(5000));

    const unsigned long window = x_.FindWindow("Pelmora", 15000);
    QVERIFY2(window, "the game's window did not appear");
    const int menuHeight = x_.Geometry(window).height() - 319;
    QVERIFY(menuHeight > 0 && menuHeight < 60);
    const QPoint board = x_.BoardOrigin(window);

    x_.DealNewGame(window);
    x_.ClickWholeGame(board);
    QTest::qWait(500); // the congratulation is up

    if (how == "TERM-in-dialog") {
        ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
    } else {
        x_.Key("Return"); // dismiss the congratulation
        QTest::qWait(300);
        x_.Focus(window);
        QTest::qWait(100);
        if (how == "exit") {
            x_.Key("g", "Alt_L");
            QTest::qWait(300);
            x_.Key("e");
        } else if (how == "closebox") {
            x_.RequestClose(window);
        } else {
            const int sig = how == "TERM" ? SIGTERM : how == "INT" ? SIGINT : SIGHUP;
            ::kill(static_cast<pid_t>(game.processId()), sig);
        }
    }
    const bool finished = game.waitForFinished(10000);
    if (!finished)
        game.kill();
    QVERIFY2(finished, "the game did not close");
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);

    // The settings file, as a person would read it.
    QSettings stored(config.path() + "/Orvane.ini", QSettings::IniFormat);
    const int hiScore = stored.value("Pelmora/HIScore").toString().toInt();
    QVERIFY2(hiScore >= 1000, qPrintable(QString("stored high score %1").arg(hiScore))); // 100 blocks, 10 points or more each
    QCOMPARE(stored.value("Pelmora/GameMode").toString(), QStringLiteral("6"));
    QCOMPARE(stored.value("Pelmora/BGM").toString(), QStringLiteral("True"));

    // The next start shows it.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    CallLog log;
    RecordingMusic music(log);
    Keepers keepers;
    TarvikFrm next(music, keepers);
    QCOMPARE(next.findChild<AreaLabel*>("HiScoreLbl")->text(), wtexts::PadScore(hiScore));
}

void EndToEndTest::windowIconAndStartupNotification()
{
    // Started from a launcher that asked for startup notification: the
    // window shows the game's icon (for window managers that match no
    // desktop file) and the program ends the launcher's busy feedback.
    x_.ListenForStartupMessages();
    QTemporaryDir config;
    QProcess game;
    Launch(game, config.path(), {{"DESKTOP_STARTUP_ID", "pelmora-test_TIME1234"}});
    const unsigned long window = x_.FindWindow("Pelmora", 15000);
    QVERIFY(window);
    const QStringList messages = x_.StartupMessages(1000);
    QVERIFY2(messages.contains("remove: ID=pelmora-test_TIME1234"), qPrintable(messages.join(" | ")));
    // Set once the first frame is on the screen.
    const auto iconSizes = [&] {
        const QList<QSize> sizes = x_.IconSizes(window);
        return sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)) && sizes.contains(QSize(64, 64));
    };
    QTRY_VERIFY_WITH_TIMEOUT(iconSizes(), 5000);
    QVERIFY(Terminate(game));
}

void EndToEndTest::firstFrameStartsNoPaintingThreads()
{
    // Qt's raster engine hands large fills to a pool of threads it starts
    // at the first such fill; they would linger half a minute and then wake
    // the idle game to end. The window's first frame (here: the icon, set
    // right after it, is up) leaves no such thread behind.
    QTemporaryDir config;
    QProcess game;
    Launch(game, config.path());
    const unsigned long window = x_.FindWindow("Pelmora", 15000);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(!x_.IconSizes(window).isEmpty(), 5000);
    QStringList threads;
    const QDir tasks(QString("/proc/%1/task").arg(game.processId()));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        if (comm.open(QIODevice::ReadOnly))
            threads << QString::fromUtf8(comm.readAll()).trimmed();
    }
    QVERIFY(!threads.isEmpty());
    QVERIFY2(!threads.contains("Thread (pooled)"), qPrintable(threads.join(", ")));
    QVERIFY(Terminate(game));
}

namespace {

// The colour index a cell shows on screen: its pixel halfway along the
// shading (15, 15 into the tile, half-way to white) against each colour's.
int ColourOnScreen(XDriver& x, QPoint cell)
{
    const unsigned long pixel = x.PixelAt(cell.x() + 15, cell.y() + 15);
    int best = -1, bestDistance = 1 << 30;
    for (int k = 0; k < artwork::TileCount; ++k) {
        const QRgb base = artwork::BlockColours[std::size_t(k)];
        const auto half = [&](int v) { return v + (255 - v) / 2; };
        const int dr = int((pixel >> 16) & 0xFF) - half(qRed(base)), dg = int((pixel >> 8) & 0xFF) - half(qGreen(base)),
                  db = int(pixel & 0xFF) - half(qBlue(base));
        if (const int d = dr * dr + dg * dg + db * db; d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

void EndToEndTest::wholeGameWithTheKeyboardAlone()
{
    // XTest keys only: F2, the arrows and Space, through all 100 blocks in
    // one snake. The score the game stores is the one the rules give for
    // the board it showed, played in that order.
    QTemporaryDir config;
    QProcess game;
    Launch(game, config.path(), {{"XDG_DATA_HOME", config.path() + "/data"}});
    const unsigned long window = x_.FindWindow("Pelmora", 15000);
    QVERIFY(window);
    x_.DealNewGame(window);
    const QPoint board = x_.BoardOrigin(window);
    std::vector<int> dealt; // column by column, as the deal fills the board
    for (int column = 1; column <= 10; ++column)
        for (int row = 1; row <= 10; ++row)
            dealt.push_back(ColourOnScreen(x_, board + QPoint((column - 1) * 30, (row - 1) * 30)));

    x_.Key("Down"); // shows the cursor at the top left
    for (int column = 1; column <= 10; ++column) {
        for (int i = 0; i < 10; ++i) {
            x_.Key("space");
            QTest::qWait(5);
            if (i < 9)
                x_.Key(column % 2 ? "Down" : "Up");
        }
        x_.Key("Right");
    }
    // The congratulation is up: beside the window, a box of the same title
    // (late in a slow build, where the end waits for the deal's par).
    QDeadlineTimer up(15000);
    QTest::qWait(500);
    while (x_.FindWindows("Pelmora").size() < 2 && !up.hasExpired())
        QTest::qWait(100);
    x_.Key("Return");
    QTest::qWait(300);
    // The records box, from the keyboard: ゲーム (Alt+G), 記録 (R).
    x_.Focus(window);
    QTest::qWait(200);
    x_.Key("g", "Alt_L");
    QTest::qWait(200);
    x_.Key("r");
    const unsigned long box = x_.FindWindow("記録", 5000);
    QVERIFY2(box, "no records box");
    x_.Key("Escape");
    QTest::qWait(200);
    QVERIFY(Terminate(game));

    // The rules' own score for that board and that order.
    CallLog log;
    RecordingView view(log);
    RecordingMusic music(log);
    RecordingLife life(log);
    GameCore rules(view, music, life, std::make_unique<ScriptedRandom>(dealt, 6));
    rules.StartGame();
    for (int column = 1; column <= 10; ++column)
        for (int i = 0; i < 10; ++i)
            rules.PressCell((column - 1) * 30 + 15, ((column % 2 ? i + 1 : 10 - i) - 1) * 30 + 15);
    QCOMPARE(rules.GetClearedCount(), 100);
    QSettings stored(config.path() + "/Orvane.ini", QSettings::IniFormat);
    QCOMPARE(stored.value("Pelmora/HIScore").toString().toInt(), rules.GetScore());
    // And the game is in the records, as the one finished game.
    QFile recordsFile(config.path() + "/data/Orvane/Pelmora/records.txt");
    QVERIFY(recordsFile.open(QIODevice::ReadOnly));
    records::Records kept;
    QCOMPARE(records::Parse(recordsFile.readAll(), &kept), records::ReadResult::Read);
    QCOMPARE(kept.Mode(6).started, 1);
    QCOMPARE(kept.Mode(6).finished, 1);
    QCOMPARE(kept.Mode(6).best.size(), std::size_t(1));
    QCOMPARE(kept.Mode(6).best.front().score, rules.GetScore());
}

void EndToEndTest::darkDesktopThemeKeepsTheGamesOwnLook()
{
    // The desktop's own dark theme, through Qt's GTK platform theme as a
    // GNOME user has it: the game's area (below the menu bar) is the same
    // to the pixel as without it; the menu bar follows the theme.
    QImage area[2], menu[2];
    for (int dark = 0; dark < 2; ++dark) {
        QTemporaryDir config;
        QProcess game;
        QList<QPair<QString, QString>> theme;
        if (dark)
            theme = {{"QT_QPA_PLATFORMTHEME", "gtk3"}, {"GTK_THEME", "Adwaita:dark"}};
        Launch(game, config.path(), theme);
        const unsigned long window = x_.FindWindow("Pelmora", 15000);
        QVERIFY(window);
        QTest::qWait(1000);
        const QRect frame = x_.Geometry(window);
        const int menuHeight = frame.height() - 319;
        area[dark] = x_.Grab(QRect(frame.left(), frame.top() + menuHeight, frame.width(), 319));
        menu[dark] = x_.Grab(QRect(frame.left(), frame.top(), frame.width(), menuHeight));
        QVERIFY(Terminate(game));
    }
    QVERIFY(!area[0].isNull());
    QCOMPARE(area[1], area[0]);
    QVERIFY(menu[1] != menu[0]);
}

void EndToEndTest::aDealByNumberIsTheSameBoardEveryTime()
{
    // --deal twice, each with a home of its own: the same board to the
    // pixel; the next number, another board.
    const auto board = [&](const QString& number) {
        QTemporaryDir config;
        QProcess game;
        Launch(game, config.path(), {}, {"--deal", number});
        const unsigned long window = x_.FindWindow("Pelmora", 15000);
        if (!window)
            return QImage();
        QTest::qWait(1000);
        const QRect frame = x_.Geometry(window);
        const QImage area = x_.Grab(QRect(frame.left(), frame.top() + frame.height() - 319, frame.width(), 319));
        Terminate(game);
        return area;
    };
    const QImage first = board("1234567890");
    QVERIFY(!first.isNull());
    QCOMPARE(board("1234567890"), first);
    QVERIFY(board("1234567891") != first);
}

void EndToEndTest::tiledByI3TheGameFillsItsTile()
{
    // A tiling window manager gives the window the whole screen (1024 x
    // 768): the game is scaled to fit and centred, and the rest of the
    // window is brick wall, not an empty grey area.
    QTemporaryDir home;
    QFile wmConfig(home.path() + "/i3.conf");
    QVERIFY(wmConfig.open(QIODevice::WriteOnly));
    wmConfig.write("# i3 config file (v4)\nfont pango:monospace 8\ndefault_border none\n");
    wmConfig.close();
    QProcess wm;
    QProcessEnvironment wmEnv = QProcessEnvironment::systemEnvironment();
    wmEnv.insert("DISPLAY", display_);
    wmEnv.insert("HOME", home.path());
    wm.setProcessEnvironment(wmEnv);
    wm.start("i3", {"-c", wmConfig.fileName()});
    QVERIFY(wm.waitForStarted(5000));
    QTest::qWait(1000);

    QTemporaryDir config;
    QProcess game;
    Launch(game, config.path());
    const unsigned long window = x_.FindWindow("Pelmora", 15000);
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(x_.Geometry(window).size(), QSize(1024, 768), 10000);
    QTest::qWait(1000);
    const QRect frame = x_.Geometry(window);
    const QImage shown = x_.Grab(frame);
    const auto isBrick = [](QRgb c) {
        return std::find(BrickShadesBegin(), BrickShadesEnd(), c | 0xFF000000u) != BrickShadesEnd();
    };
    // The drawing area starts below the menu bar: the first brick row.
    int menuHeight = 0;
    while (menuHeight < 100 && !isBrick(shown.pixel(1, menuHeight)))
        ++menuHeight;
    QVERIFY(menuHeight > 0 && menuHeight < 100);
    const QSize area(frame.width(), frame.height() - menuHeight);
    const double factor = std::min(area.width() / 512.0, area.height() / 319.0);
    QVERIFY2(factor > 1.9, qPrintable(QString::number(factor)));
    const QSize scaled(int(std::lround(512 * factor)), int(std::lround(319 * factor)));
    const QRect stage(QPoint((area.width() - scaled.width()) / 2, menuHeight + (area.height() - scaled.height()) / 2),
                      scaled);
    // Outside the design: wall, every pixel.
    for (int y = menuHeight; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!stage.contains(x, y) && !isBrick(shown.pixel(x, y)))
                QFAIL(qPrintable(QString("(%1, %2) is no brick").arg(x).arg(y)));
    // Inside, the board's box where the design puts it, at the scale: wall
    // in the design's margin, then the white board.
    const QPoint board = stage.topLeft() + QPoint(int(std::lround(8 * factor)), int(std::lround(8 * factor)));
    QVERIFY(isBrick(shown.pixel(stage.topLeft() + QPoint(3, 3))));
    QCOMPARE(shown.pixel(board + QPoint(150 * factor, 150 * factor)) | 0xFF000000u, qRgb(255, 255, 255));

    // A deal, and a click in the middle of cell (3, 2) clears it.
    x_.DealNewGame(window);
    const QPoint cell = frame.topLeft() + board + QPoint(2, 2) + QPoint(int(75 * factor), int(45 * factor));
    QVERIFY(x_.PixelAt(cell.x(), cell.y()) != 0xFFFFFF);
    x_.Click(cell.x(), cell.y());
    QTRY_COMPARE(x_.PixelAt(cell.x(), cell.y()) & 0xFFFFFF, 0xFFFFFFul);

    QVERIFY(Terminate(game));
    wm.terminate();
    QVERIFY(wm.waitForFinished(5000));
}

// The result copied, then the window closed while a clipboard manager
// holds its selection and never answers: Qt would wait five seconds for it
// to take the line; the game ends well within that, its values saved.
void EndToEndTest::closingNeverWaitsOnAClipboardManager()
{
    QTemporaryDir config;
    // A high score no game reaches: no congratulation box in the way.
    testing::WriteAll(config.path() + "/Orvane.ini", "[Pelmora]\nHIScore=9999999\n");
    QProcess game;
    Launch(game, config.path(), {}, {"--deal", "1"});
    QVERIFY(game.waitForStarted(5000));
    const unsigned long window = x_.FindWindow("Pelmora", 15000);
    QVERIFY2(window, "the game's window did not appear");
    x_.Focus(window);
    x_.ClickWholeGame(x_.BoardOrigin(window));
    // The result is copied once the deal's par is known (a sanitizer build
    // on a busy machine takes a while to find it).
    QVERIFY(!x_.SelectionOwned("CLIPBOARD"));
    QElapsedTimer waited;
    waited.start();
    while (!x_.SelectionOwned("CLIPBOARD") && waited.elapsed() < 180000) {
        x_.Focus(window);
        x_.Key("Escape"); // a menu left open by the last try
        QTest::qWait(200);
        x_.Key("g", "Alt_L");
        QTest::qWait(300);
        x_.Key("c");
        QTest::qWait(700);
    }
    QVERIFY2(x_.SelectionOwned("CLIPBOARD"), "the result was never copied");

    x_.HoldSilentClipboardManager();
    QElapsedTimer closing;
    closing.start();
    x_.RequestClose(window);
    const bool finished = game.waitForFinished(10000);
    if (!finished)
        game.kill();
    QVERIFY2(finished, "the game did not close");
    QCOMPARE(game.exitCode(), 0);
    // Well under the five seconds Qt gives a clipboard manager.
    QVERIFY2(closing.elapsed() < 4500, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(QFile(config.path() + "/Orvane.ini").exists());
    // The next test's game closes as usual.
    x_.ReleaseClipboardManager();
}

void EndToEndTest::withoutADisplayItSaysSoPlainly_data()
{
    QTest::addColumn<QString>("display");        // empty: not set at all
    QTest::addColumn<QString>("waylandDisplay"); // the same
    QTest::addColumn<QString>("named");          // the sentence names this
    QTest::newRow("no DISPLAY") << QString() << QString() << "no display";
    QTest::newRow("an X display nobody serves") << ":239" << QString() << "X display \":239\" cannot be reached";
    QTest::newRow("a Wayland display nobody serves")
        << QString() << "pelmora-nobody" << "Wayland display \"pelmora-nobody\" cannot be reached";
}

void EndToEndTest::withoutADisplayItSaysSoPlainly()
{
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, named);
    QProcess game;
    QTemporaryDir home;
    QProcessEnvironment env = testing::PrivateHome(home.path());
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    QTemporaryDir runtime; // a session's runtime folder, with no compositor in it
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (!waylandDisplay.isEmpty()) {
        env.insert("WAYLAND_DISPLAY", waylandDisplay);
        env.insert("XDG_RUNTIME_DIR", runtime.path());
    }
    testing::StartRealGame(game, env);
    QVERIFY(game.waitForFinished(10000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit); // no abort, no core dump
    QCOMPARE(game.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(game.readAllStandardError());
    QVERIFY2(said.startsWith("pelmora: ") && said.contains(named) && said.count('\n') == 1, qPrintable(said));
}

QTEST_MAIN(EndToEndTest)
#include "tst_e2e.moc"

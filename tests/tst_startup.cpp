// Start-up and shutdown of the real window with a real settings file and a
// recording music player.

#include "GameTexts.h"
#include "MusicAfterFirstFrame.h"
#include "WindowIcon.h"
#include "SafeFile.h"
#include "Settings.h"
#include "WindowFixture.h"
#include "WindowHook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::testing;
using Calls = std::vector<std::string>;

Q_DECLARE_METATYPE(Calls)

namespace {

class RecordingHook : public WindowHook {
public:
    explicit RecordingHook(CallLog& log) : log_(log) {}
    void HookWindow(QWidget*) override { log_.Add("HookWindow"); }
    void UnhookWindow(QWidget*) override { log_.Add("UnhookWindow"); }

private:
    CallLog& log_;
};

std::unique_ptr<RandomSource> OneColour() { return std::make_unique<ScriptedRandom>(std::vector<int>{3}, 6); }

// Clears the whole board in one chain, each press touching the one before.
void PlayWholeGame(TarvikFrm& window)
{
    for (int column = 1; column <= 10; ++column)
        for (int i = 0; i < 10; ++i) {
            const int row = column % 2 ? i + 1 : 10 - i;
            window.core().PressCell((column - 1) * 30 + 15, (row - 1) * 30 + 15);
        }
}

QString StoredText(const char* key)
{
    QSettings store(settings::SettingsFilePath(), QSettings::IniFormat);
    return store.value(QString("Pelmora/") + key).toString();
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void firstRunShowsDefaults();
    void storedValuesAreShown();
    void startAndCloseOrder();
    void musicWaitsForTheFirstFrame_data();
    void musicWaitsForTheFirstFrame();
    void aDealtStartPlaysOnlyAfterTheFirstFrame();
    void closingSendsStopOnlyWhilePlayingWithMusic_data();
    void closingSendsStopOnlyWhilePlayingWithMusic();
    void highScoreIsSavedAndShownNextTime();
    void closeRequestDuringADialogStillSaves();
    void storedValuesReachTheDiskAsTheyChange();
    void highScoreIsOnDiskBeforeTheCongratulation();
    void commandsWaitWhileABoxIsOpen();
    void aHeldLockNeverStopsTheWindow();
    void aSlowDiskNeverStopsTheWindow();
    void symbolsOptionSurvivesARestart();
};

void StartupTest::init()
{
    QFile::remove(settings::SettingsFilePath());
    MessageBox::ClearShown();
}

void StartupTest::firstRunShowsDefaults()
{
    WindowRig rig;
    QVERIFY(rig.Action("Mode6")->isChecked());
    QVERIFY(!rig.Action("Mode7")->isChecked());
    QVERIFY(rig.Action("BGMMenu")->isChecked());
    QCOMPARE(rig.Label("HiScoreLbl")->text(), QStringLiteral("0000000"));
    QCOMPARE(rig.Label("ScoreLbl")->text(), QStringLiteral("0000000"));
    QCOMPARE(rig.Label("ChainLbl")->text(), QStringLiteral("0"));
    QVERIFY(!rig.window->core().IsPlaying());
    // An empty white board: nothing is dealt before Start.
    const QImage board = WindowRig::Grab(rig.GamePic());
    QCOMPARE(board.pixel(15, 15), qRgb(255, 255, 255));
    QCOMPARE(board.pixel(285, 285), qRgb(255, 255, 255));
}

void StartupTest::storedValuesAreShown()
{
    QCOMPARE(settings::SaveSettings({7, 1234, false}), settings::SaveResult::Saved);
    WindowRig rig;
    QVERIFY(!rig.Action("Mode6")->isChecked());
    QVERIFY(rig.Action("Mode7")->isChecked());
    QVERIFY(!rig.Action("BGMMenu")->isChecked());
    QCOMPARE(rig.Label("HiScoreLbl")->text(), QStringLiteral("0001234"));
    rig.log.Clear();
    rig.Action("GameStart")->trigger();
    QCOMPARE(rig.log.calls, Calls{}); // music off: no Play
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 10; ++r)
            QVERIFY(rig.window->core().GetCell(c, r) < 7);
}

void StartupTest::startAndCloseOrder()
{
    CallLog log;
    RecordingMusic music(log);
    RecordingHook hook(log);
    Keepers keepers;
    auto window = std::make_unique<TarvikFrm>(music, keepers, &hook, std::make_unique<SeededRandom>(1));
    const Calls started{"HookWindow", "Open(" + QCoreApplication::applicationDirPath().toStdString() + ")"};
    QCOMPARE(log.calls, started);
    window->show();
    window->core().StartGame();
    log.Clear();
    window->close();
    QCOMPARE(log.calls, (Calls{"UnhookWindow", "Stop", "Close"}));
    // Closing twice, or destroying the window afterwards, shuts down once.
    window->close();
    window.reset();
    QCOMPARE(log.calls.size(), size_t(3));
}

void StartupTest::musicWaitsForTheFirstFrame_data()
{
    QTest::addColumn<Calls>("before");
    QTest::addColumn<Calls>("released");
    const std::string open = "Open(/opt/pelmora)";
    QTest::newRow("opened") << Calls{"Open"} << Calls{open};
    QTest::newRow("opened and played") << Calls{"Open", "Play"} << Calls{open, "Play"};
    QTest::newRow("played, then stopped and rewound") << Calls{"Open", "Play", "StopAndRewind"} << Calls{open};
    QTest::newRow("stopped, then played again") << Calls{"Open", "Play", "Stop", "Play"} << Calls{open, "Play"};
    QTest::newRow("closed before the frame") << Calls{"Open", "Play", "Close"} << Calls{};
    QTest::newRow("nothing") << Calls{} << Calls{};
}

// What the window asks of the music before its first frame is carried out
// after it, as it stands then; afterwards every call goes straight through.
void StartupTest::musicWaitsForTheFirstFrame()
{
    QFETCH(Calls, before);
    QFETCH(Calls, released);
    CallLog log;
    RecordingMusic music(log);
    MusicAfterFirstFrame held(music);
    for (const std::string& call : before) {
        if (call == "Open")
            held.Open("/opt/pelmora");
        else if (call == "Play")
            held.Play();
        else if (call == "Stop")
            held.Stop();
        else if (call == "StopAndRewind")
            held.StopAndRewind();
        else if (call == "Close")
            held.Close();
    }
    held.SetVolume(40);
    QCOMPARE(log.calls, Calls{});
    QCOMPARE(music.volume, 40); // the device keeps the volume from the start
    held.Release();
    QCOMPARE(log.calls, released);
    log.Clear();
    held.Play();
    held.Stop();
    held.Release(); // once only
    QCOMPARE(log.calls, (Calls{"Play", "Stop"}));
}

// A game dealt from the command line starts its music once the window has
// painted, as the program wires it.
void StartupTest::aDealtStartPlaysOnlyAfterTheFirstFrame()
{
    CallLog log;
    RecordingMusic music(log);
    MusicAfterFirstFrame held(music);
    Keepers keepers;
    TarvikFrm window(held, keepers, nullptr, std::make_unique<SeededRandom>(1));
    AfterFirstPaint(window.centralWidget(), [&] {
        log.Add("after the first frame");
        held.Release();
    });
    window.show();
    window.StartAs(DealNumber{1234}, false, 6);
    QCOMPARE(window.core().GetDealNumber(), DealNumber{1234});
    QCOMPARE(log.calls, Calls{});
    QTRY_VERIFY(!held.Held());
    QCOMPARE(log.calls,
             (Calls{"after the first frame", "Open(" + QCoreApplication::applicationDirPath().toStdString() + ")", "Play"}));
    window.close();
}

void StartupTest::closingSendsStopOnlyWhilePlayingWithMusic_data()
{
    QTest::addColumn<bool>("bgmOn");
    QTest::addColumn<QString>("state");
    QTest::addColumn<Calls>("expected");
    QTest::newRow("music on, in game") << true << "playing" << Calls{"Stop", "Close"};
    QTest::newRow("music off, in game") << false << "playing" << Calls{"Close"};
    QTest::newRow("music on, game completed") << true << "completed" << Calls{"Close"};
    QTest::newRow("music on, before any game") << true << "idle" << Calls{"Close"};
}

void StartupTest::closingSendsStopOnlyWhilePlayingWithMusic()
{
    QFETCH(bool, bgmOn);
    QFETCH(QString, state);
    QFETCH(Calls, expected);
    QCOMPARE(settings::SaveSettings({6, 0, bgmOn}), settings::SaveResult::Saved);
    WindowRig rig(OneColour());
    if (state != "idle")
        rig.Action("GameStart")->trigger();
    if (state == "completed") {
        MessageBox::SetNextAnswer(MessageBox::Ok);
        PlayWholeGame(*rig.window);
        QVERIFY(!rig.window->core().IsPlaying());
    }
    rig.log.Clear();
    rig.Action("GameExit")->trigger();
    QCOMPARE(rig.log.calls, expected);
    QCOMPARE(StoredText("BGM"), bgmOn ? QStringLiteral("True") : QStringLiteral("False"));
}

void StartupTest::highScoreIsSavedAndShownNextTime()
{
    {
        WindowRig rig(OneColour());
        rig.Action("Mode7")->trigger();
        rig.Action("GameStart")->trigger();
        MessageBox::SetNextAnswer(MessageBox::Ok);
        PlayWholeGame(*rig.window);
        QCOMPARE(MessageBox::ShownBoxes().back().prompt, QString::fromUtf8(texts::HiScoreCongratulation));
        QCOMPARE(rig.Label("HiScoreLbl")->text(), QStringLiteral("0100450"));
        rig.window->close();
    }
    // After a normal close the file reads exactly as it always has.
    QFile file(settings::SettingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Pelmora]\nBGM=True\nGameMode=7\nHIScore=100450\n"));
    WindowRig again;
    QCOMPARE(again.Label("HiScoreLbl")->text(), QStringLiteral("0100450"));
    QVERIFY(again.Action("Mode7")->isChecked());
}

void StartupTest::closeRequestDuringADialogStillSaves()
{
    // A real, modal congratulation box is on screen when the close request
    // (a signal, the session ending) arrives.
    WindowRig rig(OneColour());
    MessageBox::SetUnattended(false);
    rig.Action("GameStart")->trigger();
    bool sawBox = false;
    QTimer::singleShot(100, rig.window.get(), [&] {
        sawBox = MessageBox::IsShowing() && qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        rig.window->RequestClose();
    });
    PlayWholeGame(*rig.window); // returns when the box is dismissed
    MessageBox::SetUnattended(true);
    QVERIFY(sawBox);
    // The window closes once the press has finished, with the new high score.
    QTRY_VERIFY(!rig.window->isVisible());
    QVERIFY(rig.window->ShutdownDone());
    QCOMPARE(StoredText("HIScore"), QStringLiteral("100450"));
}

void StartupTest::storedValuesReachTheDiskAsTheyChange()
{
    // Each stored value is on disk as soon as it changes, long before any
    // close: nothing that kills the program afterwards can lose it.
    WindowRig rig(OneColour());
    QVERIFY(!QFile::exists(settings::SettingsFilePath())); // nothing changed yet
    rig.Action("Mode7")->trigger();
    QTRY_COMPARE(StoredText("GameMode"), QStringLiteral("7"));
    rig.Action("BGMMenu")->trigger();
    QTRY_COMPARE(StoredText("BGM"), QStringLiteral("False"));
    rig.Action("GameStart")->trigger();
    MessageBox::SetNextAnswer(MessageBox::Ok);
    PlayWholeGame(*rig.window);
    QCOMPARE(MessageBox::ShownBoxes().back().prompt, QString::fromUtf8(texts::HiScoreCongratulation));
    QCOMPARE(StoredText("HIScore"), QStringLiteral("100450"));
    QVERIFY(rig.window->isVisible());
}

void StartupTest::highScoreIsOnDiskBeforeTheCongratulation()
{
    // Whatever ends the program while the congratulation is up (a kill, the
    // display or the session going) cannot take the new high score with it.
    WindowRig rig(OneColour());
    MessageBox::SetUnattended(false);
    rig.Action("GameStart")->trigger();
    QString storedWhileShown;
    QTimer::singleShot(100, rig.window.get(), [&] {
        if (MessageBox::IsShowing())
            storedWhileShown = StoredText("HIScore");
        MessageBox::DismissShowing();
    });
    PlayWholeGame(*rig.window);
    MessageBox::SetUnattended(true);
    QCOMPARE(storedWhileShown, QStringLiteral("100450"));
}

void StartupTest::commandsWaitWhileABoxIsOpen()
{
    // Commands that reach the window past the box's modality (a screen
    // reader's actions, a shortcut) while the congratulation is up change
    // nothing, and the high score stays.
    WindowRig rig(OneColour());
    MessageBox::SetUnattended(false);
    rig.Action("GameStart")->trigger();
    bool wasShowing = false;
    int shownBoxes = 0;
    QTimer::singleShot(100, rig.window.get(), [&] {
        wasShowing = MessageBox::IsShowing();
        shownBoxes = int(MessageBox::ShownBoxes().size());
        for (const char* name : {"GameStart", "Mode7", "BGMMenu", "SymbolsMenu", "Howto", "ShowVersion"})
            rig.Action(name)->trigger();
        rig.window->PressCellLikeAClick(1, 1);
        QVERIFY(!rig.window->GamePic_KeyDown(Qt::Key_Right));
        shownBoxes = int(MessageBox::ShownBoxes().size()) - shownBoxes; // boxes opened over it
        MessageBox::DismissShowing();
    });
    PlayWholeGame(*rig.window);
    MessageBox::SetUnattended(true);
    QVERIFY(wasShowing);
    QCOMPARE(shownBoxes, 0);
    QCOMPARE(rig.window->core().GetClearedCount(), 100); // no new deal
    QCOMPARE(rig.window->core().GetColorCount(), 6);
    QVERIFY(rig.window->core().GetBgmOn());
    QVERIFY(!rig.window->Board().Symbols());
    QVERIFY(!rig.window->Board().CursorShown());
    QCOMPARE(rig.Label("HiScoreLbl")->text(), QStringLiteral("0100450"));
    rig.window->close();
    QCOMPARE(StoredText("HIScore"), QStringLiteral("100450"));
    QCOMPARE(StoredText("GameMode"), QStringLiteral("6"));
}

void StartupTest::aHeldLockNeverStopsTheWindow()
{
    WindowRig rig(OneColour());
    {
        // Another program holds the lock and never lets it go.
        const storage::safefile::FileLock other(settings::SettingsFilePath() + ".lock", std::chrono::milliseconds(0));
        QCOMPARE(other.state(), storage::safefile::FileLock::State::Held);
        rig.Action("Mode7")->trigger();
        // The window answered while the save still waits for the lock.
        QVERIFY(!rig.window->FlushSaves(std::chrono::milliseconds(0)));
        QCOMPARE(rig.window->core().GetColorCount(), 7);
        // Saved all the same once the lock's bound has passed.
        QTRY_COMPARE_WITH_TIMEOUT(StoredText("GameMode"), QStringLiteral("7"), 4000);
        rig.Action("BGMMenu")->trigger();
        // The close waits its bound, then saves without the lock.
        QElapsedTimer clock;
        clock.start();
        rig.window->close();
        QVERIFY2(clock.elapsed() < 7000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(StoredText("BGM"), QStringLiteral("False"));
    }
}

// The disk stalls every fsync for three seconds (strace delays the system
// call in this very process): the window goes on answering, and the value
// lands once the disk does.
void StartupTest::aSlowDiskNeverStopsTheWindow()
{
    WindowRig rig(OneColour());
    QProcess strace;
    strace.setProcessChannelMode(QProcess::ForwardedChannels);
    strace.start("strace", {"-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                            "inject=fsync:delay_enter=3000000", "-p", QString::number(QCoreApplication::applicationPid())});
    QVERIFY(strace.waitForStarted(5000));
    // Traced once /proc says so.
    const auto traced = [] {
        QFile status("/proc/self/status");
        return status.open(QIODevice::ReadOnly) && !status.readAll().contains("TracerPid:\t0\n");
    };
    QTRY_VERIFY_WITH_TIMEOUT(traced(), 5000);
    QElapsedTimer clock;
    clock.start();
    rig.Action("Mode7")->trigger();
    rig.Action("BGMMenu")->trigger();
    rig.Action("GameStart")->trigger();
    // The window answered before the first value reached the disk, well
    // inside the one stall.
    QVERIFY(!rig.window->FlushSaves(std::chrono::milliseconds(0)));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(rig.window->core().IsPlaying());
    QTRY_COMPARE_WITH_TIMEOUT(StoredText("BGM"), QStringLiteral("False"), 15000);
    QCOMPARE(StoredText("GameMode"), QStringLiteral("7"));
    strace.terminate();
    QVERIFY(strace.waitForFinished(5000));
}

void StartupTest::symbolsOptionSurvivesARestart()
{
    {
        WindowRig rig;
        QVERIFY(!rig.Action("SymbolsMenu")->isChecked()); // off on a first run
        rig.Action("SymbolsMenu")->trigger();
        QVERIFY(rig.Action("SymbolsMenu")->isChecked());
        QTRY_COMPARE(StoredText("Symbols"), QStringLiteral("True")); // on disk within moments
    }
    {
        WindowRig rig;
        QVERIFY(rig.Action("SymbolsMenu")->isChecked());
        QVERIFY(rig.window->Board().Symbols());
        rig.Action("SymbolsMenu")->trigger();
    }
    QFile file(settings::SettingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Pelmora]\nBGM=True\nGameMode=6\nHIScore=0\nSymbols=False\n"));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"

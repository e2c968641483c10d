// The stored settings when another copy of the game stalls in the middle
// of its save, or holds the lock: real files in a temporary config folder,
// and real waits of some seconds each (label "slow").

#include "FileHelpers.h"
#include "StalledSaver.h"
#include "SafeFile.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <thread>

using namespace pelmora;
using namespace pelmora::settings;
using namespace pelmora::storage;
using namespace pelmora::testing;

class SettingsStallsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void staleWriteAfterTheBoundCannotLowerTheScore();
    void saveQueueSavesTheLatestInOrder();
    void saveWaitsForAStalledCopyAndKeepsTheLargerScore_data();
    void saveWaitsForAStalledCopyAndKeepsTheLargerScore();
    void aLateRenameNeverCostsOurValues_data();
    void aLateRenameNeverCostsOurValues();

private:
    QTemporaryDir dir_;
};

void SettingsStallsTest::init()
{
    QVERIFY(dir_.isValid());
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    EmptyFolder(dir_.path());
}

void SettingsStallsTest::staleWriteAfterTheBoundCannotLowerTheScore()
{
    QCOMPARE(SaveSettings({6, 100, true}), SaveResult::Saved);
    // Another copy takes the lock and reads the file, then stalls (a slow
    // disk, a stopped process) far beyond our bound before it would rename
    // its new file in: by then the file has changed, and its stale
    // replacement is refused.
    std::promise<void> read;
    std::promise<safefile::ReplaceResult> replaced;
    std::thread other([&] {
        const safefile::FileLock lock(SettingsFilePath() + ".lock", std::chrono::milliseconds(0));
        const safefile::Stamp stamp = safefile::StampOf(SettingsFilePath());
        read.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        replaced.set_value(safefile::ReplaceAtomically(
            SettingsFilePath(), "[Pelmora]\nBGM=True\nGameMode=6\nHIScore=300\n", &stamp));
    });
    read.get_future().wait();
    QCOMPARE(SaveSettings({7, 900, false}, std::chrono::milliseconds(200)), SaveResult::Saved);
    other.join();
    QCOMPARE(replaced.get_future().get(), safefile::ReplaceResult::Changed);
    QCOMPARE(LoadSettings(), (StoredFields{7, 900, false}));
    // The other copy then merges again, as every save does.
    QCOMPARE(SaveSettings({6, 300, true}), SaveResult::Saved);
    QCOMPARE(LoadSettings(), (StoredFields{6, 900, true}));
}

void SettingsStallsTest::saveQueueSavesTheLatestInOrder()
{
    SettingsWriter queue;
    // A burst of changes: the last one is what ends up on disk.
    for (int mode : {7, 6, 7})
        queue.Submit({{mode, 10 * mode, mode == 7}, ViewOptions{}});
    QVERIFY(queue.Flush(std::chrono::seconds(5)));
    QCOMPARE(LoadSettings(), (StoredFields{7, 70, true}));
    // With the lock held elsewhere, Submit returns before the save is made
    // and the save still lands after its bound.
    const safefile::FileLock other(SettingsFilePath() + ".lock", std::chrono::milliseconds(0));
    queue.Submit({{6, 80, false}, ViewOptions{true, WindowShape::Maximized}, std::chrono::milliseconds(3000)});
    QVERIFY(!queue.Flush(std::chrono::milliseconds(0)));
    QCOMPARE(LoadSettings(), (StoredFields{7, 70, true}));
    QVERIFY(queue.Flush(std::chrono::seconds(5)));
    ViewOptions view;
    QCOMPARE(LoadSettings(&view), (StoredFields{6, 80, false}));
    QVERIFY(view == (ViewOptions{true, WindowShape::Maximized}));
}

void SettingsStallsTest::saveWaitsForAStalledCopyAndKeepsTheLargerScore_data()
{
    QTest::addColumn<int>("stalledScore"); // the other copy's, written after a 3 s stall
    QTest::addColumn<int>("ourScore");
    QTest::newRow("the stalled copy's is larger") << 900 << 500;
    QTest::newRow("ours is larger") << 300 << 500;
}

void SettingsStallsTest::saveWaitsForAStalledCopyAndKeepsTheLargerScore()
{
    QFETCH(int, stalledScore);
    QFETCH(int, ourScore);
    QCOMPARE(SaveSettings({6, 100, true}), SaveResult::Saved);
    // The other copy takes the lock, reads the old file, stalls for 3 s
    // (a slow disk, a stopped process) and only then renames its file in.
    std::promise<void> locked;
    std::thread other([&] {
        const safefile::FileLock lock(SettingsFilePath() + ".lock", std::chrono::milliseconds(0));
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        safefile::ReplaceAtomically(SettingsFilePath(),
                                    "[Pelmora]\nBGM=True\nGameMode=6\nHIScore=" + QByteArray::number(stalledScore) + "\n");
    });
    locked.get_future().wait();
    const SaveResult result = SaveSettings({7, ourScore, false}, CloseLockWait);
    other.join();
    QCOMPARE(result, SaveResult::Saved);
    QCOMPARE(LoadSettings(), (StoredFields{7, std::max(stalledScore, ourScore), false}));
}

// Two copies save at once; the first, holding the lock, stalls after its
// check and before its rename; the second stops waiting after its bound and
// saves without the lock; the first's rename then lands on top. Once the
// lock is free, the second merges again: its values stand, and the high
// score is the larger of the two.
void SettingsStallsTest::aLateRenameNeverCostsOurValues_data()
{
    QTest::addColumn<int>("stalledScore");
    QTest::addColumn<int>("ourScore");
    QTest::newRow("ours is larger") << 200 << 300;
    QTest::newRow("the stalled copy's is larger") << 900 << 300;
}

void SettingsStallsTest::aLateRenameNeverCostsOurValues()
{
    QFETCH(int, stalledScore);
    QFETCH(int, ourScore);
    QCOMPARE(SaveSettings({6, 100, true}), SaveResult::Saved);
    SettingsWriter writer;
    {
        StalledSaver other([&] { SaveSettings({6, stalledScore, true}, CloseLockWait); }, std::chrono::milliseconds(2500));
        writer.Submit({{7, ourScore, false}, ViewOptions{}, PlayLockWait});
        QVERIFY(writer.Flush(std::chrono::seconds(5))); // saved without the lock
    }
    // The same values once more: saved after the first save's second merge.
    writer.Submit({{7, ourScore, false}, ViewOptions{}, PlayLockWait});
    QVERIFY(writer.Flush(std::chrono::seconds(15)));
    QCOMPARE(LoadSettings(), (StoredFields{7, std::max(stalledScore, ourScore), false}));
}

QTEST_GUILESS_MAIN(SettingsStallsTest)
#include "tst_settings_stalls.moc"

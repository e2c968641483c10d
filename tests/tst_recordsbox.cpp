// Finished, started and abandoned games reach the records through the real
// window, and the records box shows them: to the eye, and to a screen
// reader as tables.

#include "Records.h"
#include "RecordsBox.h"
#include "Settings.h"
#include "FileHelpers.h"
#include "StalledSaver.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::testing;

namespace {

std::unique_ptr<RandomSource> OneColour() { return std::make_unique<ScriptedRandom>(std::vector<int>{3}, 6); }

// Clears the whole board in one chain through the window's own press, each
// press touching the one before.
void PlayWholeGame(TarvikFrm& window)
{
    for (int column = 1; column <= 10; ++column)
        for (int i = 0; i < 10; ++i)
            window.PressCellLikeAClick(column, column % 2 ? i + 1 : 10 - i);
}

RecordsBox* OpenBox(WindowRig& rig)
{
    // A box closed before is gone first (it deletes itself on close).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rig.Action("RecordsMenu")->trigger();
    // Read off the window's thread: the box opens once the records are in.
    RecordsBox* box = nullptr;
    const bool opened = QTest::qWaitFor(
        [&] {
            box = rig.window->findChild<RecordsBox*>(QStringLiteral("RecordsBox"));
            return box != nullptr;
        },
        5000);
    if (!opened)
        qWarning("the records box did not open");
    if (box && !QTest::qWaitForWindowExposed(box))
        qWarning("the records box was not exposed");
    return box;
}

// A player takes longer than the search for the deal's par (a sanitizer
// build, much longer): it is known by the end.
void WaitForPar(TarvikFrm& window)
{
    if (!QTest::qWaitFor([&] { return window.Par().has_value(); }, 60000))
        qWarning("no par in time");
}

QString Text(QTableWidget* table, int row, int column)
{
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class RecordsBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void aFinishedGameIsShownAndMarked();
    void startedAndAbandonedGamesAreCounted();
    void aScreenReaderReadsTheTables();
    void aNewerFileIsNotShown();
    void whileTheBoxIsOpenNoCommandReachesTheGame();
    void theWindowGoesOnWhileAnotherCopyHoldsTheRecords();
    void theBoxFitsTheScreenWithItsCloseButton();
    void theStreakAndTodaysBestIgnoreDaysAhead();
    void theChartShowsTheLastGamesShares();

private:
    QTemporaryDir data_;
};

void RecordsBoxTest::init()
{
    QVERIFY(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
    QDir(data_.path() + "/Orvane").removeRecursively();
    QFile::remove(settings::SettingsFilePath()); // each test starts in six colours
}

void RecordsBoxTest::aFinishedGameIsShownAndMarked()
{
    WindowRig rig(OneColour());
    rig.Action("GameStart")->trigger();
    MessageBox::SetNextAnswer(MessageBox::Ok); // the congratulation
    WaitForPar(*rig.window);
    PlayWholeGame(*rig.window);
    QVERIFY(!rig.window->core().IsPlaying());
    RecordsBox* box = OpenBox(rig);
    QVERIFY(box);
    QTableWidget* best = box->BestTable(6);
    QCOMPARE(Text(best, 0, 0), QStringLiteral("1"));
    QCOMPARE(Text(best, 0, 1), QStringLiteral("100450"));
    QCOMPARE(Text(best, 0, 2), QStringLiteral("100%")); // one chain: the par itself
    QCOMPARE(Text(best, 0, 3), QStringLiteral("100"));
    QVERIFY(Text(best, 0, 4).endsWith(QStringLiteral("（今回）")));
    // Its deal, to tell games of one score apart and to play it again; the
    // date as everywhere the game shows one.
    QCOMPARE(Text(best, 0, 5), QStringLiteral("No.%1").arg(rig.window->core().GetDealNumber()));
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d（今回）$)")).match(Text(best, 0, 4)).hasMatch(),
             qPrintable(Text(best, 0, 4)));
    QVERIFY(best->item(0, 1)->isSelected());
    QCOMPARE(best->rowCount(), 1); // only the games there are
    QTableWidget* stats = box->StatsTable(6);
    QCOMPARE(Text(stats, 0, 1), QStringLiteral("1")); // started
    QCOMPARE(Text(stats, 1, 1), QStringLiteral("1")); // finished
    QCOMPARE(Text(stats, 2, 1), QStringLiteral("0")); // abandoned
    QCOMPARE(Text(stats, 4, 1), QStringLiteral("100450")); // average
    QCOMPARE(Text(stats, 6, 1), QStringLiteral("0"));       // assisted
    QCOMPARE(Text(stats, 7, 1), QStringLiteral("100%"));    // average of the par
    // The game's own light look, whatever the desktop's theme.
    QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::white));
    box->close();

    // Opened again after a new deal, nothing is marked.
    rig.Action("GameStart")->trigger();
    box = OpenBox(rig);
    QVERIFY(!Text(box->BestTable(6), 0, 4).endsWith(QStringLiteral("（今回）")));
    box->close();
}

void RecordsBoxTest::startedAndAbandonedGamesAreCounted()
{
    {
        WindowRig rig(OneColour());
        rig.Action("GameStart")->trigger();        // started
        rig.window->PressCellLikeAClick(1, 1);
        MessageBox::SetNextAnswer(MessageBox::Yes); // abandon it for a new one
        rig.Action("GameStart")->trigger();
        MessageBox::SetNextAnswer(MessageBox::No); // keep this one
        rig.Action("GameStart")->trigger();
        MessageBox::SetNextAnswer(MessageBox::Yes); // seven colours: a new deal
        rig.Action("Mode7")->trigger();
        rig.window->close(); // the seven-colour game is abandoned by the close
    }
    records::Records stored;
    QCOMPARE(records::Load(&stored), records::LoadResult::Loaded);
    QCOMPARE(stored.Mode(6).started, 2);
    QCOMPARE(stored.Mode(6).abandoned, 2);
    QCOMPARE(stored.Mode(7).started, 1);
    QCOMPARE(stored.Mode(7).abandoned, 1);
    QCOMPARE(stored.Mode(6).finished + stored.Mode(7).finished, 0);
}

void RecordsBoxTest::aScreenReaderReadsTheTables()
{
    WindowRig rig(OneColour());
    rig.Action("GameStart")->trigger();
    MessageBox::SetNextAnswer(MessageBox::Ok);
    WaitForPar(*rig.window);
    PlayWholeGame(*rig.window);
    RecordsBox* box = OpenBox(rig);
    QVERIFY(box);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(box->BestTable(6));
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("上位10ゲーム"));
    QAccessibleTableInterface* cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->rowCount(), 1); // the one game, no empty rows
    QCOMPARE(cells->columnCount(), 6);
    QCOMPARE(cells->columnDescription(2), QStringLiteral("目標比"));
    QCOMPARE(cells->columnDescription(1), QStringLiteral("得点"));
    // Each cell with its header; each statistic as label and value.
    QCOMPARE(cells->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("得点 100450"));
    QCOMPARE(cells->cellAt(0, 2)->text(QAccessible::Name), QStringLiteral("目標比 100%"));
    QAccessibleInterface* stats = QAccessible::queryAccessibleInterface(box->StatsTable(6));
    QCOMPARE(stats->tableInterface()->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("終了したゲーム"));
    QCOMPARE(stats->tableInterface()->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("終了したゲーム 1"));
    box->close();
}

void RecordsBoxTest::aNewerFileIsNotShown()
{
    const QString path = records::RecordsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Pelmora records 9\n[Mode6]\nGame=2026-12-13T10:00:00,999,9\n");
    file.close();
    WindowRig rig;
    RecordsBox* box = OpenBox(rig);
    QVERIFY(box);
    auto* note = box->findChild<QLabel*>(QStringLiteral("RecordsNote"));
    QVERIFY(note);
    QVERIFY(note->text().contains(QStringLiteral("新しい版")));
    QCOMPARE(box->BestTable(6)->rowCount(), 0);
    QVERIFY(box->findChild<QLabel*>(QStringLiteral("RecordsNoGames6")));
    box->close();
}

// The records box holds commands as a message box does: from the menus, the
// keyboard, a click or a screen reader, nothing reaches the game under it,
// and no question opens over it.
void RecordsBoxTest::whileTheBoxIsOpenNoCommandReachesTheGame()
{
    WindowRig rig(OneColour());
    rig.Action("GameStart")->trigger();
    rig.window->PressCellLikeAClick(1, 1);
    RecordsBox* box = OpenBox(rig);
    QVERIFY(box);
    QVERIFY(rig.window->CommandsHeld());
    MessageBox::ClearShown();
    MessageBox::SetNextAnswer(MessageBox::Yes); // were a question asked, it would deal again
    rig.Action("GameStart")->trigger();
    rig.Action("Mode7")->trigger();
    rig.window->PressCellLikeAClick(1, 2);
    QCOMPARE(rig.window->core().GetClearedCount(), 1);
    QCOMPARE(rig.window->core().GetColorCount(), 6);
    QVERIFY(MessageBox::ShownBoxes().empty());
    MessageBox::ClearAnswers();
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!rig.window->CommandsHeld());
    rig.window->PressCellLikeAClick(1, 2);
    QCOMPARE(rig.window->core().GetClearedCount(), 2);
}

// Another copy stalls in its save with the records locked: the records item
// returns at once and the window goes on drawing; the box opens once the
// lock is free, with both copies' games, and commands wait for it meanwhile.
void RecordsBoxTest::theWindowGoesOnWhileAnotherCopyHoldsTheRecords()
{
    WindowRig rig(OneColour());
    rig.Action("GameStart")->trigger();
    records::Change other;
    other.colorCount = 6;
    other.finished = records::Game{QDateTime(QDate(2026, 12, 1), QTime(9, 0)), 777, 7};
    {
        StalledSaver stalled([&] { records::Save({other}); }, std::chrono::milliseconds(1200));
        PlayWholeGame(*rig.window); // its save waits for the lock
        rig.Action("RecordsMenu")->trigger();
        QVERIFY(!rig.window->findChild<RecordsBox*>(QStringLiteral("RecordsBox")));
        QVERIFY(rig.window->CommandsHeld());
        rig.Action("GameStart")->trigger(); // waits, as under a box: no deal
        QCOMPARE(rig.window->core().GetClearedCount(), 100);
        // The window's thread is free: its events are handled meanwhile.
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 500);
    }
    RecordsBox* box = OpenBox(rig);
    QVERIFY(box);
    QCOMPARE(Text(box->BestTable(6), 0, 1), QStringLiteral("100450"));
    QCOMPARE(Text(box->BestTable(6), 1, 1), QStringLiteral("777"));
    box->close();
}

// However small the screen (the suite runs this on 1024 x 600 at ratio 2
// too), the box fits it, a frame included, and its close button shows.
void RecordsBoxTest::theBoxFitsTheScreenWithItsCloseButton()
{
    WindowRig rig(OneColour());
    rig.Action("GameStart")->trigger();
    PlayWholeGame(*rig.window);
    RecordsBox* box = OpenBox(rig);
    QVERIFY(box);
    const QSize room = box->screen()->availableGeometry().size();
    QVERIFY2(box->width() + 16 <= room.width() && box->height() + 48 <= room.height(),
             qPrintable(QString("%1x%2 on %3x%4").arg(box->width()).arg(box->height()).arg(room.width()).arg(room.height())));
    auto* close = box->findChild<QPushButton*>(QStringLiteral("RecordsClose"));
    QVERIFY(close && close->isVisible());
    QVERIFY(box->rect().contains(QRect(close->mapTo(box, QPoint(0, 0)), close->size())));
    box->close();
}

// Records that hold days years ahead (a clock that was set wrong): the box
// counts the streak back from the window's today and shows today's best.
void RecordsBoxTest::theStreakAndTodaysBestIgnoreDaysAhead()
{
    const QDate today(2026, 12, 14);
    std::vector<records::Change> changes;
    // Four days in a row long ago, one of them played again late; a day
    // come back to late between them and today: no day of a streak.
    const auto play = [&](const QDate& day, bool late) {
        records::Change played;
        played.finished = records::Game(QDateTime(day, QTime(12, 0)), day == today ? 4321 : 1000, 3);
        played.daily = day;
        played.late = late;
        changes.push_back(played);
    };
    for (int d = -30; d <= -27; ++d)
        play(today.addDays(d), false);
    play(today.addDays(-29), true);
    play(today.addDays(-5), true);
    for (const QDate& day : {today.addDays(-1), today, today.addDays(3653), today.addDays(3654)})
        play(day, false);
    QCOMPARE(records::Save(changes), records::SaveResult::Saved);
    WindowRig rig;
    rig.clock->today = Day{2026, 12, 14};
    RecordsBox* box = OpenBox(rig);
    QVERIFY(box);
    auto* streak = box->findChild<QLabel*>(QStringLiteral("RecordsStreak"));
    QVERIFY(streak);
    QCOMPARE(streak->text(), QStringLiteral("今日の問題：連続2日（最長4日）、今日の最高4321"));
    box->close();
}

// A records file of the last games: seven colours, shares rising from
// 60 % to 96 % over ten games, and two a hint helped at 100 %. The chart
// says the figures without those two, and draws both kinds of mark.
void RecordsBoxTest::theChartShowsTheLastGamesShares()
{
    QByteArray text = "Pelmora records 3\n[Mode7]\nFinished=12\n";
    for (int i = 0; i < 12; ++i) {
        const bool hinted = i == 3 || i == 8;
        const int score = hinted ? 5000 : 3000 + 200 * (i - (i > 3) - (i > 8)) * 1; // 60 % up by 4 % a game
        text += "Last=2026-12-13T10:" + QByteArray::number(10 + i) + ":00+00:00," + QByteArray::number(score)
            + ",5,42,5000," + (hinted ? "1" : "0") + "\n";
    }
    WriteAll(records::RecordsFilePath(), text);
    WindowRig rig;
    RecordsBox* box = OpenBox(rig);
    QVERIFY(box);
    auto* chart = box->findChild<QWidget*>(QStringLiteral("RecordsChart7"));
    auto* words = box->findChild<QLabel*>(QStringLiteral("RecordsChartWords7"));
    QVERIFY(chart && words);
    const QString expected = QStringLiteral("直近12ゲームの目標比：最新96%、平均78%、最高96%、上向き（ヒントありの2ゲームは除く）");
    QCOMPARE(words->text(), expected);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(chart);
    QVERIFY(read);
    QCOMPARE(read->text(QAccessible::Name), QStringLiteral("目標比の推移（直近12ゲーム）"));
    QCOMPARE(read->text(QAccessible::Description), expected);
    // Six colours: no games, said so.
    QCOMPARE(box->findChild<QLabel*>(QStringLiteral("RecordsChartWords6"))->text(),
             QStringLiteral("まだ終わったゲームはありません"));

    // Shown on the mode's page: the plain games' dots and the hinted ones'
    // hollow diamonds, and the line rising to the right.
    box->findChild<QTabWidget*>(QStringLiteral("RecordsTabs"))->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QVERIFY(chart->isVisible());
    QVERIFY(chart->width() >= 200);
    const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    double rows[2] = {0, 0}; // the plain pixels' rows, left half and right half
    int plain[2] = {0, 0}, hinted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 40) {
                rows[x >= image.width() / 2] += y;
                ++plain[x >= image.width() / 2];
            }
            hinted += c.red() > 180 && c.green() > 60 && c.green() < 120 && c.blue() < 40;
        }
    QVERIFY2(hinted > 10, qPrintable(QString::number(hinted)));
    QVERIFY(plain[0] > 10 && plain[1] > 10);
    QVERIFY(rows[0] / plain[0] > rows[1] / plain[1]); // higher on the right
    box->close();
}

QTEST_MAIN(RecordsBoxTest)
#include "tst_recordsbox.moc"

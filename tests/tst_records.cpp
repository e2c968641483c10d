// The records of finished games: the merge of changes, the file as read and
// written, in a temporary data folder.

#include "FileHelpers.h"
#include "StalledSaver.h"
#include "GameRecorder.h"
#include "FinishedGames.h"
#include "Records.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::records;
using namespace pelmora::testing;

namespace {

QDateTime At(int minute) { return QDateTime(QDate(2026, 12, 13), QTime(10, minute, 0)); }

Change Finished(int colorCount, int score, int chain, int minute)
{
    Change change;
    change.colorCount = colorCount;
    change.finished = Game{At(minute), score, chain};
    return change;
}

Change Started(int colorCount)
{
    Change change;
    change.colorCount = colorCount;
    change.started = 1;
    return change;
}

std::vector<int> Scores(const ModeRecords& mode)
{
    std::vector<int> scores;
    for (const Game& game : mode.best)
        scores.push_back(game.score);
    return scores;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Change>)
Q_DECLARE_METATYPE(std::vector<int>)

class RecordsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void merge_data();
    void merge();
    void roundTripAndTheFileAPersonReads();
    void parse_data();
    void parse();
    void finishedAt_data();
    void finishedAt();
    void theScoreSumStopsAtItsLimit();
    void dailyStreak_data();
    void dailyStreak();
    void aDayPlayedLateNeverExtendsTheStreak_data();
    void aDayPlayedLateNeverExtendsTheStreak();
    void streaksPastTheKeptDaysAndDaysAhead_data();
    void streaksPastTheKeptDaysAndDaysAhead();
    void anAssistedGameCountsButNotAmongTheBest();
    void aParFoundAfterTheEndJoinsItsGame();
    void theLastGamesAreKeptInTheirOrder();
    void theLastGamesShareAtAGlance_data();
    void theLastGamesShareAtAGlance();
    void aBadFileIsKeptAsideNeverLost_data();
    void aBadFileIsKeptAsideNeverLost();
    void aNewerFileIsLeftAlone();
    void gamesKeptForThisVersionAreCountedOnce();
    void notAFileOfRecords();
    void throughALinkTheLinkedFileIsKept_data();
    void throughALinkTheLinkedFileIsKept();
    void twoCopiesFinishingAtOnceKeepBoth();
    void aHeldLockDelaysTheRecordsButLosesNone();
    void readOnlyFolderAsAnOrdinaryUser();

private:
    QTemporaryDir dir_;
};

void RecordsTest::init()
{
    QVERIFY(dir_.isValid());
    qputenv("XDG_DATA_HOME", dir_.path().toLocal8Bit());
    // The times the file shows, with their offset, as a person in UTC reads them.
    qputenv("TZ", "UTC");
    ::tzset();
    QDir(dir_.path() + "/Orvane").removeRecursively();
}

void RecordsTest::merge_data()
{
    QTest::addColumn<std::vector<Change>>("changes");
    QTest::addColumn<std::vector<int>>("best6");
    QTest::addColumn<std::vector<int>>("best7");
    QTest::addColumn<int>("finished6");
    QTest::addColumn<int>("started6");

    QTest::newRow("one game") << std::vector<Change>{Started(6), Finished(6, 500, 4, 1)} << std::vector<int>{500}
                              << std::vector<int>{} << 1 << 1;
    QTest::newRow("per mode") << std::vector<Change>{Finished(6, 500, 4, 1), Finished(7, 900, 5, 2)}
                              << std::vector<int>{500} << std::vector<int>{900} << 1 << 0;
    QTest::newRow("best first") << std::vector<Change>{Finished(6, 100, 1, 1), Finished(6, 300, 1, 2), Finished(6, 200, 1, 3)}
                                << std::vector<int>{300, 200, 100} << std::vector<int>{} << 3 << 0;
    std::vector<Change> eleven;
    for (int i = 1; i <= 12; ++i)
        eleven.push_back(Finished(6, i * 10, 1, i));
    QTest::newRow("more than ten: the ten best stay, every game counts")
        << eleven << std::vector<int>{120, 110, 100, 90, 80, 70, 60, 50, 40, 30} << std::vector<int>{} << 12 << 0;
}

void RecordsTest::merge()
{
    QFETCH(std::vector<Change>, changes);
    QFETCH(std::vector<int>, best6);
    QFETCH(std::vector<int>, best7);
    QFETCH(int, finished6);
    QFETCH(int, started6);
    Records records;
    for (const Change& change : changes)
        Apply(records, change);
    QCOMPARE(Scores(records.Mode(6)), best6);
    QCOMPARE(Scores(records.Mode(7)), best7);
    QCOMPARE(records.Mode(6).finished, finished6);
    QCOMPARE(records.Mode(6).started, started6);
}

void RecordsTest::roundTripAndTheFileAPersonReads()
{
    Records records;
    for (const Change& change : {Started(6), Started(6), Finished(6, 700, 9, 5), Started(7), Finished(7, 300, 2, 6)})
        Apply(records, change);
    Change abandoned = Started(6);
    abandoned.started = 0;
    abandoned.abandoned = 1;
    Apply(records, abandoned);
    // Ties: the earlier game ranks first.
    Apply(records, Finished(6, 700, 3, 1));
    QCOMPARE(records.Mode(6).best.front().finishedAt, At(1));
    QCOMPARE(records.Mode(6).scoreSum, 1400);
    QCOMPARE(records.Mode(6).longestChain, 9);

    const QByteArray text = Format(records);
    QVERIFY(text.startsWith("Pelmora records 3\n"));
    QVERIFY(text.contains("\n[Mode6]\nStarted=2\nFinished=2\nAbandoned=1\n"));
    QVERIFY(text.contains("Game=2026-12-13T10:01:00+00:00,700,3,-,0,0\nGame=2026-12-13T10:05:00+00:00,700,9,-,0,0\n"));
    Records read;
    QCOMPARE(Parse(text, &read), ReadResult::Read);
    QVERIFY(read == records);
}

// The streak: consecutive days with a finished day's deal, up to today or
// yesterday; a day played twice is one day.
void RecordsTest::dailyStreak_data()
{
    QTest::addColumn<QList<int>>("days"); // finished day's deals, as days of December 2026
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("streak");
    QTest::newRow("none") << QList<int>{} << 14 << 0;
    QTest::newRow("today") << QList<int>{14} << 14 << 1;
    QTest::newRow("three days to today") << QList<int>{12, 13, 14} << 14 << 3;
    QTest::newRow("up to yesterday, today still open") << QList<int>{12, 13} << 14 << 2;
    QTest::newRow("a day missed") << QList<int>{10, 11, 13, 14} << 14 << 2;
    QTest::newRow("ended two days ago") << QList<int>{10, 11, 12} << 14 << 0;
    QTest::newRow("a day played again") << QList<int>{13, 14, 14, 13} << 14 << 2;
    QTest::newRow("across the month") << QList<int>{-1, 0, 1} << 1 << 3; // 29, 30 November, 1 December
}

void RecordsTest::dailyStreak()
{
    QFETCH(QList<int>, days);
    QFETCH(int, today);
    QFETCH(int, streak);
    const auto day = [](int d) { return QDate(2026, 12, 1).addDays(d - 1); };
    Records records;
    for (int d : days) {
        Change finished = Finished(6, 1000 + d, 5, d);
        finished.daily = day(d);
        Apply(records, finished);
    }
    QCOMPARE(records.Streak(day(today)), streak);
    Records read;
    QCOMPARE(Parse(Format(records), &read), ReadResult::Read);
    QCOMPARE(read.Streak(day(today)), streak);
}

// A day come back to later is kept, with its best and its share of the
// par, but never counts for the streak: not on its own, and not as the
// day that would join two runs. Days are of December 2026 (0 is 30
// November, 32 is 1 January 2027); a negative one is played late.
void RecordsTest::aDayPlayedLateNeverExtendsTheStreak_data()
{
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("streak");
    QTest::addColumn<int>("longest");
    QTest::newRow("only late") << QList<int>{-10, -11, -12} << 14 << 0 << 0;
    QTest::newRow("a missed day filled in late") << QList<int>{12, -13, 14} << 14 << 1 << 1;
    QTest::newRow("late, then on the day") << QList<int>{-14, 14} << 14 << 1 << 1;
    QTest::newRow("on the day, then late again") << QList<int>{13, 14, -14} << 14 << 2 << 2;
    QTest::newRow("across the month") << QList<int>{0, -1, 2} << 2 << 1 << 1;
    QTest::newRow("across the year") << QList<int>{30, -31, 32} << 32 << 1 << 1;
    QTest::newRow("the year's end on its day") << QList<int>{30, 31, 32, -29} << 32 << 3 << 3;
}

void RecordsTest::aDayPlayedLateNeverExtendsTheStreak()
{
    QFETCH(QList<int>, days);
    QFETCH(int, today);
    QFETCH(int, streak);
    QFETCH(int, longest);
    const auto day = [](int d) { return QDate(2026, 12, 1).addDays(std::abs(d) - 1); };
    Records records;
    for (int d : days) {
        Change finished = Finished(6, 1000, 5, 1);
        finished.finished->par = 4000;
        finished.daily = day(d);
        finished.late = d < 0;
        Apply(records, finished);
    }
    Records read;
    QCOMPARE(Parse(Format(records), &read), ReadResult::Read);
    for (const Records* r : {&records, &read}) {
        QCOMPARE(r->Streak(day(today)), streak);
        QCOMPARE(r->LongestStreak(), longest);
        for (int d : days) {
            const DailyRecord* kept = r->DayRecord(day(d));
            QVERIFY(kept);
            QCOMPARE(kept->PercentOfPar(), std::optional(25));
            // On its day once is on its day, whatever came after.
            QCOMPARE(kept->onItsDay, days.contains(std::abs(d)));
        }
    }
}

// Days played, as runs of days from 1 December 2026 in the order they were
// played: a streak of more days than are kept, days years ahead of today
// (a clock that was set wrong), more of them than the days kept, and days
// that reach the file out of order (another copy's).
using DayRuns = QList<QPair<int, int>>;

void RecordsTest::streaksPastTheKeptDaysAndDaysAhead_data()
{
    QTest::addColumn<DayRuns>("played");
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("streak");
    QTest::addColumn<int>("longest");
    QTest::newRow("450 days in a row") << DayRuns{{1, 450}} << 450 << 450 << 450;
    QTest::newRow("450 days, today still open") << DayRuns{{1, 450}} << 451 << 450 << 450;
    QTest::newRow("a day ten years ahead") << DayRuns{{1, 5}, {3653, 3653}, {6, 6}} << 6 << 6 << 6;
    QTest::newRow("400 days ahead, then today") << DayRuns{{1, 4}, {1000, 1399}, {5, 5}} << 5 << 5 << 400;
    QTest::newRow("401 days in a row, then another") << DayRuns{{1, 401}, {402, 402}} << 402 << 402 << 402;
    QTest::newRow("a missed day filled in later") << DayRuns{{1, 3}, {5, 6}, {4, 4}} << 6 << 6 << 6;
    QTest::newRow("a break") << DayRuns{{1, 30}, {32, 33}} << 33 << 2 << 30;
}

void RecordsTest::streaksPastTheKeptDaysAndDaysAhead()
{
    QFETCH(DayRuns, played);
    QFETCH(int, today);
    QFETCH(int, streak);
    QFETCH(int, longest);
    const auto day = [](int d) { return QDate(2026, 12, 1).addDays(d - 1); };
    Records records;
    for (const auto& [first, last] : played)
        for (int d = first; d <= last; ++d) {
            Change finished = Finished(6, 1000 + d % 1000, 5, 1);
            finished.daily = day(d);
            Apply(records, finished);
        }
    const QByteArray text = Format(records);
    Records read;
    QCOMPARE(Parse(text, &read), ReadResult::Read);
    for (const Records* r : {&records, &read}) {
        QCOMPARE(r->Streak(day(today)), streak);
        QCOMPARE(r->LongestStreak(), longest);
        QVERIFY(int(r->days.size()) <= KeptDays);
        // The last day played is never pushed out, nor its best.
        const int lastPlayed = played.back().second;
        QCOMPARE(r->BestOn(day(lastPlayed)), std::optional(1000 + lastPlayed % 1000));
    }
    QVERIFY2(text.size() < 16 * 1024, qPrintable(QString::number(text.size())));
}

void RecordsTest::anAssistedGameCountsButNotAmongTheBest()
{
    Records records;
    Change helped = Finished(6, 12000, 30, 1);
    helped.finished->assisted = true;
    helped.finished->par = 10000;
    Change own = Finished(6, 9000, 20, 2);
    own.finished->par = 10000;
    Apply(records, helped);
    Apply(records, own);
    const ModeRecords& mode = records.Mode(6);
    QCOMPARE(mode.finished, 2);
    QCOMPARE(mode.assisted, 1);
    QCOMPARE(mode.bestScore, 12000);
    QCOMPARE(int(mode.best.size()), 1);
    QCOMPARE(mode.best.front().score, 9000);
    QCOMPARE(mode.withPar, 2);
    QCOMPARE(mode.percentSum, 120 + 90);
}

// A game recorded before its par was found gets the par once it comes:
// that game only (not an earlier one of the same score), counted once in
// the share of the par, and kept through the file.
void RecordsTest::aParFoundAfterTheEndJoinsItsGame()
{
    Records records;
    Change earlier = Finished(6, 9000, 20, 1);
    earlier.finished->deal = 5;
    Change late = Finished(6, 9000, 20, 2);
    late.finished->deal = 5;
    Apply(records, earlier);
    Apply(records, late);
    QCOMPARE(records.Mode(6).withPar, 0);

    Change found;
    found.colorCount = 6;
    found.parFound = *late.finished;
    found.parFound->par = 10000;
    Apply(records, found);
    const ModeRecords& mode = records.Mode(6);
    QCOMPARE(mode.finished, 2);
    QCOMPARE(mode.withPar, 1);
    QCOMPARE(mode.percentSum, 90);
    QCOMPARE(int(mode.best.size()), 2);
    QCOMPARE(mode.best[0].par, 0);     // minute 1: not the game that was found
    QCOMPARE(mode.best[1].par, 10000); // minute 2
    QCOMPARE(mode.recent[0].par, 0);   // and among the last games
    QCOMPARE(mode.recent[1].par, 10000);
    Records read;
    QCOMPARE(Parse(Format(records), &read), ReadResult::Read);
    QCOMPARE(read, records);

    // A par found for a game that is no longer among the kept ones still
    // counts in the share of the par.
    Records full;
    for (int i = 0; i < KeptGames; ++i)
        Apply(full, Finished(7, 20000 + i, 20, 10 + i));
    Change low = Finished(7, 100, 2, 1);
    Apply(full, low);
    Change lowFound;
    lowFound.colorCount = 7;
    lowFound.parFound = *low.finished;
    lowFound.parFound->par = 1000;
    Apply(full, lowFound);
    QCOMPARE(full.Mode(7).withPar, 1);
    QCOMPARE(full.Mode(7).percentSum, 10);
}

// The last fifty finished games, assisted ones among them, in the order
// they finished, through the file; the fifty-first pushes out the first.
void RecordsTest::theLastGamesAreKeptInTheirOrder()
{
    Records records;
    for (int i = 0; i < KeptRecent + 1; ++i) {
        Change finished = Finished(6, 1000 + i, 5, i);
        finished.finished->par = 2000;
        finished.finished->assisted = i % 7 == 0;
        Apply(records, finished);
    }
    const ModeRecords& mode = records.Mode(6);
    QCOMPARE(int(mode.recent.size()), KeptRecent);
    QCOMPARE(mode.recent.front().score, 1001);
    QCOMPARE(mode.recent.back().score, 1000 + KeptRecent);
    QVERIFY(mode.recent[6].assisted); // the game of minute 7
    QVERIFY(records.Mode(7).recent.empty());
    Records read;
    QCOMPARE(Parse(Format(records), &read), ReadResult::Read);
    QCOMPARE(read, records);
    // More lines than are kept: the last ones are.
    QByteArray text = Format(records);
    text.replace("Last=", "Last=2026-12-13T09:00:00+00:00,1,1,-,0,0\nLast=");
    QCOMPARE(Parse(text, &read), ReadResult::Read);
    QCOMPARE(int(read.Mode(6).recent.size()), KeptRecent);
    QCOMPARE(read.Mode(6).recent.back().score, 1000 + KeptRecent);
}

// Shares of the par of the last games, oldest first: -1 a game without a
// par, a share over 1000 one a hint helped (share - 1000).
void RecordsTest::theLastGamesShareAtAGlance_data()
{
    using Trend = ShareHistory::Trend;
    QTest::addColumn<QList<int>>("shares");
    QTest::addColumn<int>("measured");
    QTest::addColumn<int>("last"); // -1: none
    QTest::addColumn<int>("average");
    QTest::addColumn<int>("best");
    QTest::addColumn<int>("trend");
    QTest::newRow("none") << QList<int>{} << 0 << -1 << -1 << -1 << int(Trend::Unknown);
    QTest::newRow("one") << QList<int>{80} << 1 << 80 << 80 << 80 << int(Trend::Unknown);
    QTest::newRow("rising") << QList<int>{60, 70, 80, 90} << 4 << 90 << 75 << 90 << int(Trend::Up);
    QTest::newRow("falling") << QList<int>{95, 90, 85} << 3 << 85 << 90 << 95 << int(Trend::Down);
    QTest::newRow("level within the bound") << QList<int>{80, 84, 80, 84} << 4 << 84 << 82 << 84 << int(Trend::Level);
    QTest::newRow("hints and no par pass over")
        << QList<int>{70, 1100, -1, 72, 1100} << 2 << 72 << 71 << 72 << int(Trend::Level);
    QTest::newRow("only hinted") << QList<int>{1090, 1095} << 0 << -1 << -1 << -1 << int(Trend::Unknown);
    QTest::newRow("beyond the par") << QList<int>{100, 120} << 2 << 120 << 110 << 120 << int(Trend::Up);
}

void RecordsTest::theLastGamesShareAtAGlance()
{
    QFETCH(QList<int>, shares);
    QFETCH(int, measured);
    QFETCH(int, last);
    QFETCH(int, average);
    QFETCH(int, best);
    QFETCH(int, trend);
    std::vector<Game> recent;
    int assisted = 0;
    for (int share : shares) {
        Game game(QDateTime(), 0, 1);
        game.assisted = share > 1000;
        assisted += game.assisted;
        game.par = share < 0 ? 0 : 1000;
        game.score = share < 0 ? 500 : (share % 1000) * 10;
        recent.push_back(game);
    }
    const ShareHistory history = HistoryOf(recent);
    const auto given = [](int v) { return v < 0 ? std::nullopt : std::optional(v); };
    QCOMPARE(history.games, int(shares.size()));
    QCOMPARE(history.assisted, assisted);
    QCOMPARE(history.measured, measured);
    QCOMPARE(history.last, given(last));
    QCOMPARE(history.average, given(average));
    QCOMPARE(history.best, given(best));
    QCOMPARE(int(history.trend), trend);
}

void RecordsTest::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("result"); // ReadResult
    QTest::addColumn<int>("skipped"); // lines that cost only themselves
    QTest::addColumn<int>("started6");
    QTest::addColumn<int>("games6");
    const QByteArray good = "Pelmora records 1\n[Mode6]\nStarted=1\nFinished=1\nGame=2026-12-13T10:00:00,10,1\n";
    QTest::newRow("empty") << QByteArray() << int(ReadResult::Read) << 0 << 0 << 0;
    QTest::newRow("good") << good << int(ReadResult::Read) << 0 << 1 << 1;
    QTest::newRow("comments and blank lines") << QByteArray("Pelmora records 1\n# mine\n\n[Mode7]\n\nStarted=3\n")
                                              << int(ReadResult::Read) << 0 << 0 << 0;
    QTest::newRow("truncated in a game line") << good.left(good.size() - 8) << int(ReadResult::Read) << 1 << 1 << 0;
    QTest::newRow("a bad game among good ones")
        << QByteArray(good + "Game=2026-13-40T10:00:00,20,1\nGame=2026-12-14T10:00:00+09:00,30,2\n")
        << int(ReadResult::Read) << 1 << 1 << 2;
    QTest::newRow("no version line") << QByteArray("[Mode6]\nStarted=1\n") << int(ReadResult::Unusable) << 0 << 0 << 0;
    QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 12) << int(ReadResult::Unusable) << 0 << 0 << 0;
    QTest::newRow("an unknown key") << QByteArray("Pelmora records 1\n[Mode6]\nColour=red\nStarted=2\n")
                                    << int(ReadResult::Read) << 1 << 2 << 0;
    QTest::newRow("a value before any mode") << QByteArray("Pelmora records 1\nStarted=1\n[Mode6]\nStarted=4\n")
                                             << int(ReadResult::Read) << 1 << 4 << 0;
    QTest::newRow("a negative count") << QByteArray("Pelmora records 1\n[Mode6]\nStarted=-1\n") << int(ReadResult::Read)
                                      << 1 << 0 << 0;
    QTest::newRow("a future version") << QByteArray("Pelmora records 4\nwhatever it holds\n") << int(ReadResult::Newer)
                                      << 0 << 0 << 0;
    // Games with their deal, par and hint; a day's deal per date. A game a
    // hint helped is never among the best: such a line costs itself.
    const QByteArray two = "Pelmora records 2\n[Mode6]\nStarted=3\n";
    QTest::newRow("deal, par and hint")
        << QByteArray(two + "Game=2026-12-13T10:00:00+09:00,9000,20,1234567890,9500,0\n"
                            "Game=2026-12-13T11:00:00+09:00,9900,20,42,9500,1\n"
                            "Game=2026-12-13T12:00:00+09:00,700,3,-,0,0\n")
        << int(ReadResult::Read) << 1 << 3 << 2;
    QTest::newRow("a bad deal, par or hint field")
        << QByteArray(two + "Game=2026-12-13T10:00:00,9000,20,12345678901,9500,0\n"
                            "Game=2026-12-13T10:00:00,9000,20,7,-1,0\nGame=2026-12-13T10:00:00,9000,20,7,1,yes\n"
                            "Game=2026-12-13T10:00:00,9000,20,7\n")
        << int(ReadResult::Read) << 4 << 3 << 0;
    // Every field within what a game can be: 100,450 points (all hundred
    // blocks in one chain) and a chain of 100 at most.
    QTest::newRow("beyond what a game can score")
        << QByteArray(two + "Game=2026-12-13T10:00:00,100450,100,7,100450,0\n"
                            "Game=2026-12-13T10:00:00,100451,20,7,9500,0\n"
                            "Game=2026-12-13T10:00:00,9000,101,7,9500,0\n"
                            "Game=2026-12-13T10:00:00,9000,20,7,9999999,0\n"
                            "BestScore=100451\nLongestChain=101\n"
                            "[Daily]\nDay=2026-12-12,100451\n")
        << int(ReadResult::Read) << 6 << 3 << 1;
    QTest::newRow("the day's deals")
        << QByteArray(two + "[Daily]\nDay=2026-12-12,8000\nDay=2026-12-13,9000\nDay=2026-02-30,1\nStarted=9\n")
        << int(ReadResult::Read) << 2 << 3 << 0;
    // Each day with its par and whether it was played on it; a field of a
    // later version after them is passed over.
    QTest::newRow("the day's deals, on their day and later")
        << QByteArray("Pelmora records 3\n[Mode6]\nStarted=3\n[Daily]\nDay=2026-12-12,8000,9000,1\n"
                      "Day=2026-12-13,9000,9400,0\nDay=2026-12-14,9000,9400,1,later\nDay=2026-12-15,9000,9400\n"
                      "Day=2026-12-16,9000,9400,2\nDay=2026-12-17,9000,-1,1\n")
        << int(ReadResult::Read) << 3 << 3 << 0;
}

void RecordsTest::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(int, result);
    QFETCH(int, skipped);
    QFETCH(int, started6);
    QFETCH(int, games6);
    Records records;
    int passedOver = -1;
    QCOMPARE(int(Parse(text, &records, &passedOver)), result);
    if (result != int(ReadResult::Read))
        return;
    QCOMPARE(passedOver, skipped);
    QCOMPARE(records.Mode(6).started, started6);
    QCOMPARE(int(records.Mode(6).best.size()), games6);
    // What was read is written back as it reads.
    Records again;
    QCOMPARE(Parse(Format(records), &again), ReadResult::Read);
    QVERIFY(again == records);
}

// When a game finished, in the time zone it is read in: the stored form
// names one moment everywhere; the old form, without an offset, is local
// time, and one that falls in a daylight-saving gap is still a time.
void RecordsTest::finishedAt_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("utc"); // the moment it names, or empty for no time
    QTest::newRow("with its offset, read in Tokyo") << QByteArray("Asia/Tokyo") << QByteArray("2026-03-29T02:30:00+01:00")
                                                    << QByteArray("2026-03-29T01:30:00Z");
    QTest::newRow("a negative offset") << QByteArray("UTC") << QByteArray("2026-03-08T02:30:00-05:00")
                                       << QByteArray("2026-03-08T07:30:00Z");
    QTest::newRow("old form, local") << QByteArray("Europe/Berlin") << QByteArray("2026-07-01T12:00:00")
                                     << QByteArray("2026-07-01T10:00:00Z");
    QTest::newRow("old form, in Berlin's spring gap") << QByteArray("Europe/Berlin") << QByteArray("2026-03-29T02:30:00")
                                                      << QByteArray("2026-03-29T01:30:00Z");
    QTest::newRow("old form, in New York's spring gap")
        << QByteArray("America/New_York") << QByteArray("2026-03-08T02:30:00") << QByteArray("2026-03-08T07:30:00Z");
    QTest::newRow("no such day") << QByteArray("UTC") << QByteArray("2026-02-30T10:00:00") << QByteArray();
    QTest::newRow("an offset past any zone's") << QByteArray("UTC") << QByteArray("2026-02-03T10:00:00+15:00")
                                               << QByteArray();
    QTest::newRow("cut short") << QByteArray("UTC") << QByteArray("2026-02-03T10:00") << QByteArray();
}

void RecordsTest::finishedAt()
{
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, utc);
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", zone);
    ::tzset();
    const QDateTime at = ParseFinishedAt(text);
    QCOMPARE(at.isValid(), !utc.isEmpty());
    if (at.isValid()) {
        QCOMPARE(at.toUTC().toString(Qt::ISODate).toLatin1(), utc);
        // Written back, it names the same moment.
        QCOMPARE(ParseFinishedAt(FormatFinishedAt(at)), at);
        // And a whole file with it reads, in the same zone.
        Records records;
        QCOMPARE(Parse("Pelmora records 1\n[Mode6]\nGame=" + text + ",10,1\n", &records), ReadResult::Read);
        QCOMPARE(int(records.Mode(6).best.size()), 1);
    }
    saved.isEmpty() ? qunsetenv("TZ") : qputenv("TZ", saved);
    ::tzset();
}

// At its limit the sum of scores stays there, and the file still reads.
void RecordsTest::theScoreSumStopsAtItsLimit()
{
    Records records;
    records.Mode(6).scoreSum = 1'000'000'000LL * 9'999'999 - 5;
    Apply(records, Finished(6, 700, 3, 1));
    QCOMPARE(records.Mode(6).scoreSum, 1'000'000'000LL * 9'999'999);
    Records again;
    QCOMPARE(Parse(Format(records), &again), ReadResult::Read);
    QVERIFY(again == records);
}

void RecordsTest::aBadFileIsKeptAsideNeverLost_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("load"); // LoadResult
    QTest::newRow("truncated: the game line alone is lost") << QByteArray("Pelmora records 1\n[Mode6]\nGame=2026-12-13T1")
                                                           << int(LoadResult::Loaded);
    QTest::newRow("garbage") << QByteArray("not records at all\n") << int(LoadResult::Unreadable);
    QTest::newRow("huge") << QByteArray(2 << 20, 'x') << int(LoadResult::Unreadable);
}

void RecordsTest::aBadFileIsKeptAsideNeverLost()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, load);
    const QString path = RecordsFilePath();
    WriteAll(path, bytes);
    WriteAll(path + ".broken", "an earlier copy");
    Records loaded;
    QCOMPARE(int(Load(&loaded)), load);
    QVERIFY(loaded == Records{});
    QCOMPARE(Save({Finished(6, 50, 2, 1)}), SaveResult::Saved);
    // Kept whole under a name of its own; the earlier copy untouched.
    QCOMPARE(ReadAll(path + ".broken.1"), bytes);
    QCOMPARE(ReadAll(path + ".broken"), QByteArray("an earlier copy"));
    QCOMPARE(Load(&loaded), LoadResult::Loaded);
    QCOMPARE(Scores(loaded.Mode(6)), std::vector<int>{50});
}

void RecordsTest::aNewerFileIsLeftAlone()
{
    const QByteArray newer = "Pelmora records 7\n[Mode6]\nSomething=new\n";
    WriteAll(RecordsFilePath(), newer);
    Records loaded;
    QCOMPARE(Load(&loaded), LoadResult::Newer);
    // A finished game is kept beside it for that version; the rest of what
    // happened (a game started) is not.
    Change daily = Finished(7, 5000, 12, 2);
    daily.daily = QDate(2026, 12, 14);
    QCOMPARE(Save({Finished(6, 50, 2, 1), Started(6), daily}), SaveResult::KeptForNewer);
    QCOMPARE(ReadAll(RecordsFilePath()), newer);
    QCOMPARE(QDir(QFileInfo(RecordsFilePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"finished.txt", "records.txt"}));
    QCOMPARE(ReadAll(FinishedGamesPath()), QByteArray("Finished=2026-12-13T10:01:00+00:00,6,50,2,-,0,0,-,0\n"
                                                      "Finished=2026-12-13T10:02:00+00:00,7,5000,12,-,0,0,2026-12-14,0\n"));
}

// Games another copy kept for this version (the file of a newer one, since
// replaced): counted once in the records this copy writes, with what it
// saves; the file goes. A line of a later version's, with more fields,
// counts; a line that is no game costs itself.
void RecordsTest::gamesKeptForThisVersionAreCountedOnce()
{
    QVERIFY(QDir().mkpath(QFileInfo(RecordsFilePath()).absolutePath()));
    WriteAll(FinishedGamesPath(), "Finished=2026-12-13T10:01:00+00:00,6,700,9,42,900,0,-\n"
                                  "Finished=2026-12-13T10:02:00+00:00,6,800,9,42,900,1,-\n"
                                  "Finished=2026-12-13T10:03:00+00:00,6,600,9,-,0,0,2026-12-13,more,fields\n"
                                  "Finished=2026-12-13T10:04:00+00:00,8,600,9,-,0,0,-\n"
                                  "Finished=2026-12-13T10:05");
    QCOMPARE(Save({Started(6)}), SaveResult::Saved);
    QVERIFY(!QFile::exists(FinishedGamesPath()));
    for (int save = 0; save < 2; ++save) {
        Records records;
        QCOMPARE(Load(&records), LoadResult::Loaded);
        QCOMPARE(records.Mode(6).started, 1 + save);
        QCOMPARE(records.Mode(6).finished, 3);
        QCOMPARE(records.Mode(6).assisted, 1);
        QCOMPARE(int(records.Mode(6).best.size()), 2);
        QCOMPARE(records.Mode(6).best.front().deal, std::optional<unsigned long long>(42));
        QCOMPARE(records.Mode(6).best.front().par, 900);
        QCOMPARE(records.BestOn(QDate(2026, 12, 13)), std::optional(600));
        QCOMPARE(Save({Started(6)}), SaveResult::Saved); // nothing counted twice
    }
}

void RecordsTest::notAFileOfRecords()
{
    // A FIFO is never opened in a way that waits for a writer, and is
    // replaced; a directory cannot be, and the save says so.
    const QString path = RecordsFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    Records loaded;
    QCOMPARE(Load(&loaded), LoadResult::Unreadable);
    QCOMPARE(Save({Started(6)}), SaveResult::Saved);
    QCOMPARE(Load(&loaded), LoadResult::Loaded);
    QCOMPARE(loaded.Mode(6).started, 1);
    QFile::remove(path);
    QVERIFY(QDir().mkpath(path));
    QCOMPARE(Load(&loaded), LoadResult::Unreadable);
    QCOMPARE(Save({Started(6)}), SaveResult::Failed);
    QVERIFY(QFileInfo(path).isDir());
}

// records.txt as a link, as dotfile managers and sync folders make it: the
// file it names is what counts. One that is records is kept whole (beside
// the link, never the link itself) before it is replaced; one that is not
// records is left alone, with no copies, save after save.
void RecordsTest::throughALinkTheLinkedFileIsKept_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("elsewhere"); // on another file system: copied, not linked
    QTest::addColumn<int>("result");     // SaveResult
    const QByteArray withABadLine =
        "\xef\xbb\xbfPelmora records 1\n[Mode6]\nStarted=3\nGame=2026-12-13T10:00:00,90,2\nGame=oops\n";
    QTest::newRow("records with a bad line") << withABadLine << false << int(SaveResult::Saved);
    QTest::newRow("records with a bad line, elsewhere") << withABadLine << true << int(SaveResult::Saved);
    QTest::newRow("a notes file") << QByteArray("buy milk\n") << false << int(SaveResult::NotRecords);
    QTest::newRow("a shell's start-up file, elsewhere") << QByteArray("export PATH=$HOME/bin:$PATH\n") << true
                                                        << int(SaveResult::NotRecords);
    QTest::newRow("a large file") << QByteArray(2 << 20, 'x') << false << int(SaveResult::NotRecords);
}

void RecordsTest::throughALinkTheLinkedFileIsKept()
{
    QFETCH(QByteArray, target);
    QFETCH(bool, elsewhere);
    QFETCH(int, result);
    std::unique_ptr<QTemporaryDir> other;
    if (elsewhere) {
        struct stat here {}, shm {};
        if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(dir_.path()).constData(), &here) != 0
            || here.st_dev == shm.st_dev)
            QSKIP("no second file system at /dev/shm");
        other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/pelmora-test-XXXXXX"));
    }
    const QString linked = (other ? other->path() : dir_.path()) + "/synced-records";
    WriteAll(linked, target);
    const QString path = RecordsFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(QFile::link(linked, path));
    const QDir folder(QFileInfo(path).absolutePath());

    for (int save = 0; save < 3; ++save)
        QCOMPARE(int(Save({Finished(6, 500 + save, 4, save)})), result);
    QVERIFY(QFileInfo(path).isSymLink()); // still the player's link
    if (result == int(SaveResult::NotRecords)) {
        QCOMPARE(ReadAll(linked), target);
        QCOMPARE(folder.entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{"records.txt"});
        return;
    }
    // The linked file as it was, kept once, as a file of its own.
    QCOMPARE(folder.entryList(QStringList{"records.txt.*"}, QDir::Files | QDir::System), QStringList{"records.txt.broken"});
    QVERIFY(!QFileInfo(path + ".broken").isSymLink());
    QCOMPARE(ReadAll(path + ".broken"), target);
    // The linked file holds the records: its good lines and the new games.
    Records read;
    int skipped = -1;
    QCOMPARE(Parse(ReadAll(linked), &read, &skipped), ReadResult::Read);
    QCOMPARE(skipped, 0);
    QCOMPARE(read.Mode(6).started, 3);
    QCOMPARE(Scores(read.Mode(6)), (std::vector<int>{502, 501, 500, 90}));
}

void RecordsTest::twoCopiesFinishingAtOnceKeepBoth()
{
    // Two copies (each its own lock and reads) add games at the same
    // moment, many times over: every game and count is kept.
    constexpr int Rounds = 20;
    std::atomic<int> failures{0};
    auto copy = [&failures](int colorCount, int base) {
        for (int i = 0; i < Rounds; ++i)
            if (Save({Started(colorCount), Finished(6, base + i, 1, i % 60)}) != SaveResult::Saved)
                ++failures;
    };
    std::thread a(copy, 6, 1000), b(copy, 7, 2000);
    a.join();
    b.join();
    QCOMPARE(failures.load(), 0);
    Records loaded;
    QCOMPARE(Load(&loaded), LoadResult::Loaded);
    QCOMPARE(loaded.Mode(6).finished, 2 * Rounds);
    QCOMPARE(loaded.Mode(6).started, Rounds);
    QCOMPARE(loaded.Mode(7).started, Rounds);
    QCOMPARE(loaded.Mode(6).best.front().score, 2000 + Rounds - 1);
}

// Another copy stalls with the lock held, past the records' bound: they are
// not written without it (its late rename would land on top of them), and
// the game finished meanwhile is kept, saved once the lock is free, merged
// with what the other wrote.
void RecordsTest::aHeldLockDelaysTheRecordsButLosesNone()
{
    QCOMPARE(Save({Finished(6, 100, 1, 1)}), SaveResult::Saved);
    GameRecorder recorder;
    {
        StalledSaver other([] { Save({Finished(6, 300, 3, 3)}); }, std::chrono::milliseconds(2500));
        QCOMPARE(Save({Finished(6, 250, 2, 2)}), SaveResult::Busy);
        recorder.GameFinished({6, 200, 2, 100});
        QVERIFY(!recorder.Flush(std::chrono::milliseconds(500)));
        // The box shows it meanwhile, once the first try has found the lock held.
        const auto shown = [&] {
            Records records;
            recorder.Load(&records);
            return Scores(records.Mode(6));
        };
        QTRY_COMPARE_WITH_TIMEOUT(shown(), (std::vector<int>{200, 100}), 2000);
    }
    QVERIFY(recorder.Flush(std::chrono::seconds(10)));
    Records loaded;
    QCOMPARE(Load(&loaded), LoadResult::Loaded);
    QCOMPARE(Scores(loaded.Mode(6)), (std::vector<int>{300, 200, 100}));
    QCOMPARE(loaded.Mode(6).finished, 3);
}

void RecordsTest::readOnlyFolderAsAnOrdinaryUser()
{
    // Root writes anywhere: as an ordinary user a read-only folder refuses
    // the save, which says so and leaves the records as they were.
    if (::geteuid() != 0)
        QSKIP("needs root to become an ordinary user");
    QCOMPARE(Save({Finished(6, 77, 3, 1)}), SaveResult::Saved);
    const QString folder = QFileInfo(RecordsFilePath()).absolutePath();
    const QByteArray before = ReadAll(RecordsFilePath());
    QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0755) == 0);
    for (const QString& p : {dir_.path() + "/Orvane", folder})
        QVERIFY(::chmod(QFile::encodeName(p).constData(), 0555) == 0);
    QVERIFY(::chmod(QFile::encodeName(RecordsFilePath()).constData(), 0644) == 0);
    QProcess saver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELMORA_RECORDS_SAVE_ONCE", "1");
    saver.setProcessEnvironment(env);
    saver.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", QCoreApplication::applicationFilePath(),
                            "saveOnceAsChild"});
    QVERIFY(saver.waitForFinished(20000));
    const QByteArray out = saver.readAllStandardOutput() + saver.readAllStandardError();
    QVERIFY2(out.contains(QByteArray("SAVE RESULT ") + QByteArray::number(int(SaveResult::Failed))), out.constData());
    QCOMPARE(ReadAll(RecordsFilePath()), before);
    for (const QString& p : {dir_.path() + "/Orvane", folder})
        ::chmod(QFile::encodeName(p).constData(), 0755);
}

// Run by readOnlyFolderAsAnOrdinaryUser as another user: one save, its
// result printed.
static int SaveOnceAsChild()
{
    std::printf("SAVE RESULT %d\n", int(Save({Finished(6, 99, 1, 2)})));
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 2 && qstrcmp(argv[1], "saveOnceAsChild") == 0 && qEnvironmentVariableIsSet("PELMORA_RECORDS_SAVE_ONCE")) {
        QCoreApplication app(argc, argv);
        return SaveOnceAsChild();
    }
    QCoreApplication app(argc, argv);
    RecordsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_records.moc"

// The deal session beside the rules: the day's deal by a clock it is handed,
// the par searched for off the owner's thread and handed over once, a par
// that comes after the end, and the hint.

#include "DealSession.h"
#include "FixedClock.h"
#include "Replay.h"

#include <QtTest>

#include <condition_variable>
#include <deque>
#include <mutex>

using namespace pelmora;
using pelmora::testing::FixedClock;

namespace {

// The owner's thread, by hand: posted work waits until the test runs it.
class Inbox {
public:
    DealSession::Post Poster()
    {
        return [this](std::function<void()> work) {
            std::lock_guard guard(lock_);
            work_.push_back(std::move(work));
            arrived_.notify_all();
        };
    }
    // Waits (generously: a sanitizer build searches slowly) for work.
    bool WaitFor(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(120))
    {
        std::unique_lock guard(lock_);
        return arrived_.wait_for(guard, bound, [&] { return work_.size() >= count; });
    }
    void RunAll()
    {
        std::deque<std::function<void()>> now;
        {
            std::lock_guard guard(lock_);
            now.swap(work_);
        }
        for (auto& work : now)
            work();
    }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> work_;
};

Position StartOf(DealNumber deal, int colours) { return {BoardOfDeal(deal, colours), colours, {}}; }

GameSummary FinishedWith(DealNumber deal, int score) { return {6, score, 3, 100, deal, false, false}; }

} // namespace

Q_DECLARE_METATYPE(Day)

class DealSessionTest : public QObject {
    Q_OBJECT

private slots:
    void theDaysDealCountsForTheDayItWasDealt_data();
    void theDaysDealCountsForTheDayItWasDealt();
    void anEarlierDayIsPlayedLate_data();
    void anEarlierDayIsPlayedLate();
    void theParFoundIsHandedOverOnce();
    void aParAfterTheEndIsThatGamesPar();
    void aHeldSearchStartsWhenReleasedForTheLastDeal();
    void aParOfAnEarlierDealOrAGoneSessionIsDropped();
    void theHintFollowsTheParThenSearchesFromWhereTheGameIs();
};

// Any day up to today deals its own board; a later day, or one the
// calendar lacks, deals nothing. Only today's is played on its day.
void DealSessionTest::anEarlierDayIsPlayedLate_data()
{
    QTest::addColumn<Day>("today");
    QTest::addColumn<Day>("chosen");
    QTest::addColumn<DealNumber>("number"); // 0: refused
    QTest::newRow("yesterday") << Day{2027, 1, 3} << Day{2027, 1, 2} << DealNumber(20270102);
    QTest::newRow("last year's last day") << Day{2027, 1, 3} << Day{2026, 12, 31} << DealNumber(20261231);
    QTest::newRow("today") << Day{2027, 1, 3} << Day{2027, 1, 3} << DealNumber(20270103);
    QTest::newRow("tomorrow") << Day{2027, 1, 3} << Day{2027, 1, 4} << DealNumber(0);
    QTest::newRow("next year") << Day{2027, 1, 3} << Day{2028, 1, 1} << DealNumber(0);
    QTest::newRow("a leap day") << Day{2028, 3, 1} << Day{2028, 2, 29} << DealNumber(20280229);
    QTest::newRow("no leap day") << Day{2027, 3, 1} << Day{2027, 2, 29} << DealNumber(0);
    QTest::newRow("the 31st of April") << Day{2027, 5, 1} << Day{2027, 4, 31} << DealNumber(0);
    QTest::newRow("month 13") << Day{2027, 5, 1} << Day{2026, 13, 1} << DealNumber(0);
}

void DealSessionTest::anEarlierDayIsPlayedLate()
{
    QFETCH(Day, today);
    QFETCH(Day, chosen);
    QFETCH(DealNumber, number);
    FixedClock clock;
    clock.today = today;
    Inbox inbox;
    DealSession session(clock, inbox.Poster());
    const std::optional<DealNumber> dealt = session.ChooseDay(chosen);
    if (!number) {
        QVERIFY(!dealt);
        session.Dealt(StartOf(5, 6), 5); // the refused day is no choice kept
        QVERIFY(!session.Daily());
        return;
    }
    QCOMPARE(dealt, std::optional(number));
    session.Dealt(StartOf(number, DailyColours), number);
    QCOMPARE(session.Daily(), std::optional(chosen));
    QCOMPARE(session.PlayedOnItsDay(), chosen == today);
}

// The clock is read once, when the day's deal is chosen: whatever it says
// at the end, the game counts for the day it was dealt.
void DealSessionTest::theDaysDealCountsForTheDayItWasDealt_data()
{
    QTest::addColumn<Day>("dealtOn");
    QTest::addColumn<Day>("finishedOn");
    QTest::addColumn<DealNumber>("number");
    QTest::newRow("same day") << Day{2026, 12, 14} << Day{2026, 12, 14} << DealNumber(20261214);
    QTest::newRow("leap day") << Day{2028, 2, 29} << Day{2028, 2, 29} << DealNumber(20280229);
    QTest::newRow("past midnight at the year's end") << Day{2026, 12, 31} << Day{2027, 1, 1} << DealNumber(20261231);
    QTest::newRow("a time zone a day ahead") << Day{2026, 12, 14} << Day{2026, 12, 15} << DealNumber(20261214);
    QTest::newRow("a clock set back a day") << Day{2026, 3, 1} << Day{2026, 2, 28} << DealNumber(20260301);
    QTest::newRow("a clock ten years ahead") << Day{2026, 12, 14} << Day{2036, 12, 14} << DealNumber(20261214);
}

void DealSessionTest::theDaysDealCountsForTheDayItWasDealt()
{
    QFETCH(Day, dealtOn);
    QFETCH(Day, finishedOn);
    QFETCH(DealNumber, number);
    FixedClock clock;
    Inbox inbox;
    DealSession session(clock, inbox.Poster());
    clock.today = dealtOn;
    QCOMPARE(session.ChooseToday(), number);
    session.Dealt(StartOf(number, DailyColours), number);
    QCOMPARE(session.Daily(), std::optional(dealtOn));
    clock.today = finishedOn;
    session.Finished(FinishedWith(number, 1000));
    QCOMPARE(session.Daily(), std::optional(dealtOn));
    QVERIFY(session.PlayedOnItsDay());

    // A choice the player took back (kept the game in play) is no day's
    // deal later.
    session.ChooseToday();
    session.ForgetChoice();
    session.Dealt(StartOf(7, 6), 7);
    QVERIFY(!session.Daily());
}

void DealSessionTest::theParFoundIsHandedOverOnce()
{
    FixedClock clock;
    Inbox inbox;
    DealSession session(clock, inbox.Poster());
    int told = 0;
    session.OnParAfterEnd([&] { ++told; });
    session.Dealt(StartOf(1234567890, 6), 1234567890);
    QVERIFY(!session.Par());
    QVERIFY(inbox.WaitFor(1));
    QVERIFY(!session.Par()); // not before the owner's thread takes it
    inbox.RunAll();
    QCOMPARE(session.Par(), std::optional(FindPar(1234567890, 6).score));
    // Found during the game: the end needs no word of it afterwards.
    session.Finished(FinishedWith(1234567890, *session.Par() + 10));
    QCOMPARE(told, 0);
    QCOMPARE(session.PercentOfPar(), std::optional(PercentOf(*session.Par() + 10, *session.Par())));
    QVERIFY(session.ParBeaten());
}

// The window holds the search while it shows its first frame: deals made
// meanwhile search nothing; released, the deal in play is searched.
void DealSessionTest::aHeldSearchStartsWhenReleasedForTheLastDeal()
{
    FixedClock clock;
    Inbox inbox;
    DealSession session(clock, inbox.Poster());
    session.HoldSearch();
    session.Dealt(StartOf(1234567890, 6), 1234567890);
    session.Dealt(StartOf(42, 7), 42);
    QVERIFY(!inbox.WaitFor(1, std::chrono::milliseconds(1500)));
    session.ReleaseSearch();
    QVERIFY(inbox.WaitFor(1));
    inbox.RunAll();
    QCOMPARE(session.Par(), std::optional(FindPar(42, 7).score));
    // Held again and abandoned before the release: nothing to search.
    session.HoldSearch();
    session.Dealt(StartOf(7, 6), 7);
    session.Abandoned();
    session.ReleaseSearch();
    QVERIFY(!inbox.WaitFor(1, std::chrono::milliseconds(1500)));
    QVERIFY(!session.Par());
}

void DealSessionTest::aParAfterTheEndIsThatGamesPar()
{
    FixedClock clock;
    Inbox inbox;
    DealSession session(clock, inbox.Poster());
    int told = 0;
    std::optional<int> percentWhenTold;
    session.OnParAfterEnd([&] {
        ++told;
        percentWhenTold = session.PercentOfPar();
    });
    session.Dealt(StartOf(77, 6), 77);
    // The game ends before the owner's thread has taken the par: nothing
    // waits for it.
    session.Finished(FinishedWith(77, 500));
    QVERIFY(!session.PercentOfPar());
    QVERIFY(inbox.WaitFor(1));
    inbox.RunAll();
    QCOMPARE(told, 1);
    const int par = FindPar(77, 6).score;
    QCOMPARE(percentWhenTold, std::optional(PercentOf(500, par)));
    QVERIFY(!session.ParBeaten());
}

void DealSessionTest::aParOfAnEarlierDealOrAGoneSessionIsDropped()
{
    FixedClock clock;
    Inbox inbox;
    {
        DealSession session(clock, inbox.Poster());
        session.Dealt(StartOf(3, 6), 3);
        QVERIFY(inbox.WaitFor(1)); // deal 3's par, not yet taken
        session.Dealt(StartOf(4, 7), 4);
        QVERIFY(inbox.WaitFor(2));
        inbox.RunAll();
        QCOMPARE(session.Par(), std::optional(FindPar(4, 7).score));
        QCOMPARE(session.Number(), DealNumber(4));
        QCOMPARE(session.Colours(), 7);

        session.Dealt(StartOf(5, 6), 5);
        QVERIFY(inbox.WaitFor(1));
    }
    inbox.RunAll(); // the session has gone: its par goes nowhere
}

void DealSessionTest::theHintFollowsTheParThenSearchesFromWhereTheGameIs()
{
    FixedClock clock;
    Inbox inbox;
    DealSession session(clock, inbox.Poster());
    const DealNumber deal = 77;
    session.Dealt(StartOf(deal, 6), deal);
    QVERIFY(inbox.WaitFor(1));
    inbox.RunAll();
    const SearchResult par = FindPar(deal, 6);

    Position now = StartOf(deal, 6);
    now.cleared.assign(par.path.begin(), par.path.begin() + 10);
    QCOMPARE(session.Hint(now), std::optional(par.path[10]));

    // Off the path: whatever it says is a block the rules clear from here.
    now.cleared = {par.path[0]};
    for (const Cell& c : {Cell{par.path[0].column % 10 + 1, par.path[0].row}, Cell{par.path[0].column, par.path[0].row % 10 + 1}})
        if (now.cleared.size() == 1 && ScoreByTheRules({now.board, 6, {par.path[0], c}}) && !(c == par.path[1]))
            now.cleared.push_back(c);
    QCOMPARE(int(now.cleared.size()), 2);
    // Not known yet: one search starts off this thread, however often the
    // player asks while it runs (a held key), and says when it has found.
    std::vector<std::vector<Cell>> found;
    session.OnHintFound([&](const std::vector<Cell>& at) { found.push_back(at); });
    for (int repeat = 0; repeat < 20; ++repeat)
        QVERIFY(!session.Hint(now));
    QVERIFY(inbox.WaitFor(1));
    inbox.RunAll();
    QCOMPARE(found, std::vector<std::vector<Cell>>{now.cleared});
    QCOMPARE(session.HintsTaken(), 1);
    // Asked again, it is known: no other search.
    const std::optional<Cell> hint = session.Hint(now);
    QVERIFY(hint);
    Position next = now;
    next.cleared.push_back(*hint);
    QVERIFY(ScoreByTheRules(next));
    QCOMPARE(session.HintsTaken(), 2);
    QCOMPARE(session.Hint(now), hint);
    QCOMPARE(session.HintsTaken(), 3);
    QVERIFY(!inbox.WaitFor(1, std::chrono::milliseconds(200))); // nothing more was searched for

    // Nothing left to clear, no hint.
    now.cleared = par.path;
    QVERIFY(!session.Hint(now));
    QVERIFY(inbox.WaitFor(1));
    inbox.RunAll();
    QVERIFY(!session.Hint(now));
    QCOMPARE(session.HintsTaken(), 3);
    QCOMPARE(int(found.size()), 1);
}

QTEST_GUILESS_MAIN(DealSessionTest)
#include "tst_dealsession.moc"

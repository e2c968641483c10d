// Deals by number, the par, the hint, the day's deal and the shared line,
// through the real window and the records it writes.

#include "DealWords.h"
#include "ParSearch.h"
#include "Replay.h"
#include "Records.h"
#include "FileHelpers.h"
#include "Settings.h"
#include "WindowFixture.h"
#include "WindowTexts.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::testing;

namespace {

// The par's presses through the window's own press, from the first not yet
// made.
void PlayThePar(TarvikFrm& window, const SearchResult& par)
{
    // As a player would, after the deal's own search has ended (a sanitizer
    // build takes seconds).
    if (!QTest::qWaitFor([&] { return window.Par().has_value(); }, 60000))
        qWarning("no par in time");
    for (std::size_t i = std::size_t(window.core().GetClearedCount()); i < par.path.size(); ++i)
        window.PressCellLikeAClick(par.path[i].column, par.path[i].row);
}

records::Records OnDisk(TarvikFrm& window)
{
    if (!window.FlushSaves(std::chrono::seconds(5)))
        qWarning("the records were not saved in time");
    records::Records records;
    records::Load(&records);
    return records;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<DealNumber>)
Q_DECLARE_METATYPE(std::optional<int>)

class DealsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from no records.
    void init()
    {
        MessageBox::ClearShown();
        QFile::remove(records::RecordsFilePath());
    }
    void aDealByNumberShowsItsNumberAndEndsWithItsPar();
    void aNumberThatIsNoDealIsRefused();
    void aGameQuickerThanItsParGetsItAfterTheEnd();
    void aHintMarksThePathsNextBlockAndTheGameIsAssisted();
    void theHintHasAMarkOfItsOwnUntilTheNextClear();
    void theDaysDealCountsForTheStreakOnItsDayOnly();
    void aDayDealtBeforeMidnightCountsForThatDay();
    void aDaysGameAHintHelpedSetsNoRecord();
    void anEarlierDayIsPlayedLateAndKept();
    void aDayIsChosenByItsDate_data();
    void aDayIsChosenByItsDate();
    void aDealIsChosenWithItsColoursAsShared_data();
    void aDealIsChosenWithItsColoursAsShared();
    void dealNumbersAreSaidInGroupsOfFour_data();
    void dealNumbersAreSaidInGroupsOfFour();
    void onlyThePlayersOwnModeChangeIsStored_data();
    void onlyThePlayersOwnModeChangeIsStored();
};

void DealsWindowTest::aDealByNumberShowsItsNumberAndEndsWithItsPar()
{
    WindowRig rig;
    MessageBox::SetNextText(QStringLiteral(" 1234567890 "));
    rig.Action("DealByNumber")->trigger();
    QCOMPARE(rig.window->core().GetDealNumber(), DealNumber(1234567890));
    QVERIFY(rig.window->DealText().startsWith(QStringLiteral("No.1234567890（6色）")));
    // A ten-digit number is said in groups of four, as it is read out.
    QVERIFY(rig.window->Spoken().contains(QStringLiteral("番号12、3456、7890")));
    // S says it again at any time, with the game's own state.
    rig.window->GamePic_KeyDown(Qt::Key_S);
    QVERIFY2(rig.window->Spoken().endsWith(QStringLiteral("。番号12、3456、7890、6色")), qPrintable(rig.window->Spoken()));
    // Nothing to copy before the end: said, and the clipboard left alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    QTest::keyClick(rig.window.get(), Qt::Key_C);
    QCOMPARE(rig.window->Spoken(), wtexts::SpokenNothingToCopy);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
    // Worked out off the window's thread, the same as the rules' own search.
    const SearchResult par = FindPar(1234567890, 6);
    QTRY_VERIFY_WITH_TIMEOUT(rig.window->Par().has_value(), 60000);
    QCOMPARE(*rig.window->Par(), par.score);

    PlayThePar(*rig.window, par);
    QCOMPARE(rig.window->core().GetScore(), par.score);
    QVERIFY2(rig.window->DealText().contains(QStringLiteral("目標スコア%1（100%）").arg(par.score)),
             qPrintable(rig.window->DealText()));
    QVERIFY2(rig.window->Spoken().contains(QStringLiteral("目標スコア%1、その100パーセント").arg(par.score)),
             qPrintable(rig.window->Spoken()));
    QVERIFY(!rig.window->Spoken().contains(QStringLiteral("超えました")));
    // After the end, S has the deal and the score against the par.
    rig.window->GamePic_KeyDown(Qt::Key_S);
    QVERIFY2(rig.window->Spoken().endsWith(
                 QStringLiteral("番号12、3456、7890、6色。目標スコア%1、その100パーセント").arg(par.score)),
             qPrintable(rig.window->Spoken()));

    // C copies, and says so for a moment on the panel, and in words.
    const QString ended = rig.window->DealText();
    QTest::keyClick(rig.window.get(), Qt::Key_C);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Pelmora No.1234567890（6色） — %1（目標スコアの100%）")
                 .arg(QLocale(QLocale::English).toString(par.score)));
    QCOMPARE(rig.window->DealText(), ended + QStringLiteral("\n結果をコピーしました"));
    QCOMPARE(rig.window->Spoken(), QStringLiteral("結果をコピーしました"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.window->DealText(), ended, 10000);

    const records::Records records = OnDisk(*rig.window);
    QCOMPARE(int(records.Mode(6).best.size()), 1);
    const records::Game& kept = records.Mode(6).best.front();
    QCOMPARE(kept.deal, std::optional<unsigned long long>(1234567890));
    QCOMPARE(kept.par, par.score);
    QCOMPARE(kept.PercentOfPar(), std::optional<int>(100));
    QVERIFY(!kept.assisted);
    QVERIFY(records.days.empty());
}

void DealsWindowTest::aDealIsChosenWithItsColoursAsShared_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qulonglong>("deal"); // 0 with colours 0: refused
    QTest::addColumn<int>("colours");     // 0: the mode in play (6)
    QTest::newRow("the number") << " 1234567890 " << 1234567890ULL << 0;
    QTest::newRow("as shown") << "No.42（7色）" << 42ULL << 7;
    QTest::newRow("full-width digits") << "４２（６色）" << 42ULL << 6;
    QTest::newRow("with 色") << "42 7色" << 42ULL << 7;
    QTest::newRow("in brackets") << "no. 42 (7)" << 42ULL << 7;
    QTest::newRow("after a space") << "42 7" << 42ULL << 7;
    QTest::newRow("a shared line") << "Pelmora No.77（7色） — 8,830（目標スコアの100%）" << 77ULL << 7;
    QTest::newRow("colours the game has not") << "42（5色）" << 0ULL << 0;
    QTest::newRow("eleven digits") << "12345678901" << 0ULL << 0;
    QTest::newRow("words") << "明日の問題" << 0ULL << 0;
    QTest::newRow("nothing") << "" << 0ULL << 0;
}

// The deal by number, through the window's own item: a shared "No.42（7色）"
// plays that deal in seven colours, without a mode change first.
void DealsWindowTest::aDealIsChosenWithItsColoursAsShared()
{
    QFETCH(QString, typed);
    QFETCH(qulonglong, deal);
    QFETCH(int, colours);
    WindowRig rig;
    QCOMPARE(rig.window->core().GetColorCount(), 6);
    MessageBox::SetNextText(typed);
    rig.Action("DealByNumber")->trigger();
    if (deal == 0 && colours == 0) {
        QVERIFY(!rig.window->core().IsPlaying()); // refused, with a word why
        QVERIFY(!MessageBox::ShownBoxes().empty());
        QCOMPARE(MessageBox::ShownBoxes().back().prompt, wtexts::DealByNumberBad);
        return;
    }
    QCOMPARE(rig.window->core().GetDealNumber(), DealNumber(deal));
    QCOMPARE(rig.window->core().GetColorCount(), colours ? colours : 6);
    QVERIFY(rig.window->DealText().startsWith(QStringLiteral("No.%1（%2色）").arg(deal).arg(colours ? colours : 6)));
}

void DealsWindowTest::dealNumbersAreSaidInGroupsOfFour_data()
{
    QTest::addColumn<qulonglong>("number");
    QTest::addColumn<QString>("said");
    QTest::newRow("zero") << 0ULL << "0";
    QTest::newRow("four digits") << 4840ULL << "4840";
    QTest::newRow("five digits") << 12345ULL << "1、2345";
    QTest::newRow("eight digits") << 20261215ULL << "2026、1215";
    QTest::newRow("zeros inside") << 1000000001ULL << "10、0000、0001";
    QTest::newRow("the largest") << 9999999999ULL << "99、9999、9999";
}

void DealsWindowTest::dealNumbersAreSaidInGroupsOfFour()
{
    QFETCH(qulonglong, number);
    QFETCH(QString, said);
    QCOMPARE(SpokenNumber(number), said);
}

// A whole game played without the window's thread taking a breath (a
// script): the end does not wait for the par, and the par, once the window
// takes it in, is shown, said and kept with that game.
void DealsWindowTest::aGameQuickerThanItsParGetsItAfterTheEnd()
{
    WindowRig rig;
    rig.window->PlayDeal(4242, 6);
    // Down column 1, up column 2, and so on: every press clears.
    for (int column = 1; column <= 10; ++column)
        for (int i = 0; i < 10; ++i)
            rig.window->PressCellLikeAClick(column, column % 2 ? i + 1 : 10 - i);
    QVERIFY(!rig.window->core().IsPlaying());
    QVERIFY(!rig.window->Par());
    QVERIFY(!rig.window->DealText().contains(QStringLiteral("目標スコア")));
    const int score = rig.window->core().GetScore();
    const int par = FindPar(4242, 6).score;
    QTRY_VERIFY_WITH_TIMEOUT(rig.window->Par().has_value(), 60000);
    QCOMPARE(*rig.window->Par(), par);
    const QString percent = QString::number(PercentOf(score, par));
    QVERIFY2(rig.window->DealText().contains(QStringLiteral("目標スコア%1（%2%）").arg(par).arg(percent)),
             qPrintable(rig.window->DealText()));
    QVERIFY2(rig.window->Spoken().contains(QStringLiteral("その%1パーセント").arg(percent)),
             qPrintable(rig.window->Spoken()));
    const records::Records records = OnDisk(*rig.window);
    QCOMPARE(records.Mode(6).finished, 1);
    QCOMPARE(int(records.Mode(6).best.size()), 1);
    QCOMPARE(records.Mode(6).best.front().par, par);
    QCOMPARE(records.Mode(6).withPar, 1);
    QCOMPARE(records.Mode(6).percentSum, PercentOf(score, par));
}

void DealsWindowTest::aNumberThatIsNoDealIsRefused()
{
    WindowRig rig;
    for (const char* text : {"12345678901", "abc", ""}) {
        MessageBox::ClearShown();
        MessageBox::SetNextText(QString::fromLatin1(text));
        rig.Action("DealByNumber")->trigger();
        QVERIFY(!rig.window->core().IsPlaying());
        QCOMPARE(int(MessageBox::ShownBoxes().size()), 2); // the question, then why not
        QVERIFY(MessageBox::ShownBoxes().back().prompt.contains(QStringLiteral("10桁")));
    }
}

void DealsWindowTest::aHintMarksThePathsNextBlockAndTheGameIsAssisted()
{
    WindowRig rig;
    // A hint off the par's path is searched for off the window's thread
    // and shown once found: each counts once.
    const auto hint = [&] {
        const int taken = rig.window->Deals().HintsTaken();
        rig.Action("HintMenu")->trigger();
        return QTest::qWaitFor([&] { return rig.window->Deals().HintsTaken() == taken + 1; }, 60000);
    };
    rig.window->PlayDeal(77, 7);
    QCOMPARE(rig.window->core().GetColorCount(), 7);
    const SearchResult par = FindPar(77, 7);
    QTRY_VERIFY_WITH_TIMEOUT(rig.window->Par().has_value(), 60000);
    // At the start: the path's first block, marked with the cursor and said.
    QTest::keyClick(rig.window.get(), Qt::Key_H);
    QVERIFY(rig.window->Board().CursorShown());
    QCOMPARE(QPoint(rig.window->Board().CursorColumn(), rig.window->Board().CursorRow()),
             QPoint(par.path[0].column, par.path[0].row));
    QVERIFY2(rig.window->Spoken().startsWith(QStringLiteral("ヒント、")), qPrintable(rig.window->Spoken()));
    QVERIFY(rig.window->core().IsAssisted());
    // Off the path (a press the path does not make first): a search of its
    // own, whose block is open by the rules.
    const QPoint first = par.path[0] == Cell{1, 1} ? QPoint(10, 10) : QPoint(1, 1);
    rig.window->PressCellLikeAClick(first.x(), first.y());
    QCOMPARE(rig.window->core().GetClearedCount(), 1);
    QVERIFY(hint());
    const int column = rig.window->Board().CursorColumn(), row = rig.window->Board().CursorRow();
    QVERIFY(rig.window->Board().ShownCell(column, row) != rules::EmptyCell);
    rig.window->PressCellLikeAClick(column, row);
    QCOMPARE(rig.window->core().GetClearedCount(), 2);
    // Later on, wherever the game has gone: the search from the presses as
    // they were made, in their order (the chain in progress included).
    std::vector<Cell> made{{first.x(), first.y()}, {column, row}};
    for (int step = 0; step < 30; ++step) {
        QVERIFY(hint());
        const Position position{BoardOfDeal(77, 7), 7, made};
        const Cell expected = SearchBest(position, HintEffort).path.front();
        QCOMPARE(QPoint(rig.window->Board().CursorColumn(), rig.window->Board().CursorRow()), QPoint(expected.column, expected.row));
        // Every third press the player's own: the first open cell found.
        Cell next = expected;
        if (step % 3 == 2)
            for (int c = 10; c >= 1 && next == expected; --c)
                for (int r = 10; r >= 1; --r)
                    if (rig.window->Board().ShownCell(c, r) != rules::EmptyCell
                        && ScoreOfPresses(position.board, [&] { auto m = made; m.push_back({c, r}); return m; }()) >= 0) {
                        next = {c, r};
                        break;
                    }
        rig.window->PressCellLikeAClick(next.column, next.row);
        made.push_back(next);
    }
    // The assisted game counts, but not among the ten best.
    for (int step = 0; step < 68; ++step) {
        QVERIFY(hint());
        rig.window->PressCellLikeAClick(rig.window->Board().CursorColumn(), rig.window->Board().CursorRow());
    }
    QCOMPARE(rig.window->core().GetClearedCount(), 100);
    const records::Records records = OnDisk(*rig.window);
    QCOMPARE(records.Mode(7).finished, 1);
    QCOMPARE(records.Mode(7).assisted, 1);
    QVERIFY(records.Mode(7).best.empty());
}

// Today's deal is dealt from the date; finished on its day it counts for
// the streak. The same deal played by its number counts as any deal.
void DealsWindowTest::theDaysDealCountsForTheStreakOnItsDayOnly()
{
    const QDate today = QDate::currentDate();
    const DealNumber number = DailyDealNumber(today.year(), today.month(), today.day());
    const SearchResult par = FindPar(number, DailyColours);
    {
        WindowRig rig;
        rig.window->PlayDeal(number, 7);
        PlayThePar(*rig.window, FindPar(number, 7));
        QVERIFY(OnDisk(*rig.window).days.empty());

        rig.Action("TodaysDeal")->trigger();
        QCOMPARE(rig.window->core().GetDealNumber(), number);
        QCOMPARE(rig.window->core().GetColorCount(), DailyColours);
        QVERIFY(rig.window->DealText().startsWith(QStringLiteral("今日の問題 %1").arg(today.toString(Qt::ISODate))));
        PlayThePar(*rig.window, par);
        const records::Records records = OnDisk(*rig.window);
        QCOMPARE(int(records.days.size()), 1);
        QCOMPARE(records.days.front().day, today);
        QCOMPARE(records.days.front().best, par.score);
        QCOMPARE(records.Streak(today), 1);
        rig.Action("ShareMenu")->trigger();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(
            QStringLiteral("Pelmora %1 — ").arg(today.toString(Qt::ISODate))));
    }
    // Played again the same day: still one day.
    WindowRig rig;
    rig.Action("TodaysDeal")->trigger();
    PlayThePar(*rig.window, par);
    QCOMPARE(OnDisk(*rig.window).Streak(today), 1);
}

// Dealt on the year's last day and finished on the next one's: the game
// is that day's, and the streak it starts still runs the next day.
void DealsWindowTest::aDayDealtBeforeMidnightCountsForThatDay()
{
    WindowRig rig;
    rig.clock->today = Day{2026, 12, 31};
    rig.Action("TodaysDeal")->trigger();
    const DealNumber number = 20261231;
    QCOMPARE(rig.window->core().GetDealNumber(), number);
    const SearchResult par = FindPar(number, DailyColours);
    rig.window->PressCellLikeAClick(par.path[0].column, par.path[0].row);
    rig.clock->today = Day{2027, 1, 1};
    PlayThePar(*rig.window, par);
    QCOMPARE(rig.window->core().GetClearedCount(), 100);
    const records::Records records = OnDisk(*rig.window);
    QCOMPARE(int(records.days.size()), 1);
    QCOMPARE(records.days.front().day, QDate(2026, 12, 31));
    QCOMPARE(records.Streak(QDate(2027, 1, 1)), 1);
}

// The day's deal played with one hint along the par's path: the game counts
// as finished and assisted, but raises no high score, is no day's best and
// no day of a streak, and its end and share line say so.
void DealsWindowTest::aDaysGameAHintHelpedSetsNoRecord()
{
    QFile::remove(settings::SettingsFilePath()); // no high score of an earlier test's
    WindowRig rig;
    const int hiScore = rig.window->core().GetHiScore();
    rig.Action("TodaysDeal")->trigger();
    const DealNumber number = rig.window->core().GetDealNumber();
    const SearchResult par = FindPar(number, DailyColours);
    QTRY_VERIFY_WITH_TIMEOUT(rig.window->Par().has_value(), 60000);
    rig.Action("HintMenu")->trigger();
    QCOMPARE(rig.window->Deals().HintsTaken(), 1);
    PlayThePar(*rig.window, par);
    QCOMPARE(rig.window->core().GetClearedCount(), 100);
    QVERIFY(par.score > hiScore);
    QCOMPARE(rig.window->core().GetHiScore(), hiScore);
    QCOMPARE(MessageBox::ShownBoxes().size(), std::size_t(0)); // no congratulation
    const records::Records records = OnDisk(*rig.window);
    QCOMPARE(records.Mode(DailyColours).finished, 1);
    QCOMPARE(records.Mode(DailyColours).assisted, 1);
    QVERIFY(records.days.empty());
    QVERIFY(records.runs.empty());
    QVERIFY2(rig.window->DealText().endsWith(QStringLiteral("ヒント1回（記録なし）")), qPrintable(rig.window->DealText()));
    QVERIFY2(rig.window->ShareLine().endsWith(QStringLiteral("（目標スコアの100%、ヒント1回）")),
             qPrintable(rig.window->ShareLine()));
    QVERIFY2(rig.window->Spoken().contains(QStringLiteral("ヒントを1回使ったので、ハイスコアや今日の記録にはなりません")),
             qPrintable(rig.window->Spoken()));
}

// The hint's ring, in grabbed pixels: inside the hinted tile, clear of
// the cursor's frame, where it stays when the cursor moves on; gone with
// the next clear, and never carried into the next deal.
void DealsWindowTest::theHintHasAMarkOfItsOwnUntilTheNextClear()
{
    WindowRig rig;
    rig.window->PlayDeal(77, 7);
    QTRY_VERIFY_WITH_TIMEOUT(rig.window->Par().has_value(), 60000);
    const SearchResult par = FindPar(77, 7);
    const Cell hinted = par.path[0];
    const int colour = rig.window->core().GetCell(hinted.column, hinted.row);
    const QPoint topLeft((hinted.column - 1) * 30, (hinted.row - 1) * 30);
    const auto cellImage = [&] { return WindowRig::Grab(rig.GamePic()).copy(QRect(topLeft, QSize(30, 30))); };
    QVERIFY(ShowsTile(WindowRig::Grab(rig.GamePic()), topLeft.x(), topLeft.y(), colour));
    const QImage plain = cellImage();

    QTest::keyClick(rig.window.get(), Qt::Key_H);
    QVERIFY(rig.window->Board().HintShown());
    QCOMPARE(rig.window->Board().HintCell(), QPoint(hinted.column, hinted.row));
    // The cursor moves on, away from the hinted cell; the ring stays.
    QTest::keyClick(rig.GamePic()->client(), hinted.column < 10 ? Qt::Key_Right : Qt::Key_Left);
    QVERIFY(QPoint(rig.window->Board().CursorColumn(), rig.window->Board().CursorRow())
            != QPoint(hinted.column, hinted.row));
    const QImage ringed = cellImage();
    int changed = 0, dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool edge = x < 5 || y < 5 || x >= 25 || y >= 25; // where the cursor's frame would be
            if (ringed.pixel(x, y) == plain.pixel(x, y))
                continue;
            QVERIFY2(!edge, qPrintable(QStringLiteral("the ring reaches %1,%2").arg(x).arg(y)));
            ++changed;
            dark += qGray(ringed.pixel(x, y)) < 40;
        }
    QVERIFY2(changed > 40 && dark > 15, qPrintable(QStringLiteral("%1 changed, %2 dark").arg(changed).arg(dark)));

    // Any clear takes it away, also one off the hinted cell.
    rig.window->PressCellLikeAClick(hinted.column, hinted.row);
    QVERIFY(!rig.window->Board().HintShown());
    QVERIFY(!rig.GamePic()->HasRing());
    QTest::keyClick(rig.window.get(), Qt::Key_H);
    QTRY_VERIFY_WITH_TIMEOUT(rig.window->Board().HintShown(), 60000);
    MessageBox::SetNextAnswer(MessageBox::Yes); // a new deal over the game
    rig.window->PlayDeal(78, 7);
    QCOMPARE(rig.window->core().GetDealNumber(), DealNumber(78));
    QVERIFY(!rig.window->Board().HintShown());
    QVERIFY(!rig.GamePic()->HasRing());
}

// An earlier day, as the command line asks for it: its own board (the one
// --par prints for its number), shown and said as that day's, kept with
// its best and par as played late, and no day of a streak.
void DealsWindowTest::anEarlierDayIsPlayedLateAndKept()
{
    WindowRig rig;
    rig.clock->today = Day{2027, 1, 3};
    rig.window->StartAs(std::nullopt, true, std::nullopt, Day{2026, 12, 1});
    const DealNumber number = 20261201;
    QCOMPARE(rig.window->core().GetDealNumber(), number);
    QCOMPARE(rig.window->core().GetDealtBoard(), BoardOfDeal(number, DailyColours));
    QCOMPARE(rig.window->core().GetColorCount(), DailyColours);
    QCOMPARE(rig.window->DealText(), QStringLiteral("2026-12-01の問題（6色）"));
    QCOMPARE(rig.window->Spoken(), QStringLiteral("2026年12月1日の問題、6色"));
    const SearchResult par = FindPar(number, DailyColours);
    PlayThePar(*rig.window, par);
    QCOMPARE(rig.window->core().GetClearedCount(), 100);
    QVERIFY(rig.window->ShareLine().startsWith(QStringLiteral("Pelmora 2026-12-01 — ")));
    const records::Records records = OnDisk(*rig.window);
    QCOMPARE(int(records.days.size()), 1);
    const records::DailyRecord& day = records.days.front();
    QCOMPARE(day.day, QDate(2026, 12, 1));
    QCOMPARE(day.best, par.score);
    QCOMPARE(day.par, par.score);
    QVERIFY(!day.onItsDay);
    QVERIFY(records.runs.empty());
    QCOMPARE(records.Streak(QDate(2026, 12, 1)), 0);
    QCOMPARE(records.LongestStreak(), 0);
}

// The menu's day: typed as the game writes dates or as Japanese dates are
// written; a day after today, or no date, deals nothing and says why.
void DealsWindowTest::aDayIsChosenByItsDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<DealNumber>("dealt"); // 0: none
    QTest::addColumn<QString>("box");
    QTest::newRow("as the game writes it") << "2026-12-01" << DealNumber(20261201) << QString();
    QTest::newRow("with slashes") << "2026/2/3" << DealNumber(20260203) << QString();
    QTest::newRow("in Japanese, full-width") << "２０２６年１２月１日" << DealNumber(20261201) << QString();
    QTest::newRow("today") << "2027-01-03" << DealNumber(20270103) << QString();
    QTest::newRow("a leap day") << "2024-02-29" << DealNumber(20240229) << QString();
    QTest::newRow("tomorrow") << "2027-01-04" << DealNumber(0) << wtexts::DayDealAhead;
    QTest::newRow("no such day") << "2026-02-29" << DealNumber(0) << wtexts::DayDealBad;
    QTest::newRow("day first") << "01-12-2026" << DealNumber(0) << wtexts::DayDealBad;
    QTest::newRow("a deal number") << "20261201" << DealNumber(0) << wtexts::DayDealBad;
}

void DealsWindowTest::aDayIsChosenByItsDate()
{
    QFETCH(QString, typed);
    QFETCH(DealNumber, dealt);
    QFETCH(QString, box);
    WindowRig rig;
    rig.clock->today = Day{2027, 1, 3};
    MessageBox::SetNextText(typed);
    rig.Action("DayDeal")->trigger();
    if (!dealt) {
        QVERIFY(!rig.window->core().IsPlaying());
        QVERIFY(!rig.window->Deals().HasDeal());
        QCOMPARE(MessageBox::ShownBoxes().back().prompt, box);
        return;
    }
    QVERIFY(rig.window->core().IsPlaying());
    QCOMPARE(rig.window->core().GetDealNumber(), dealt);
    QCOMPARE(rig.window->core().GetColorCount(), DailyColours);
    // Today's own is today's deal, on its day.
    QCOMPARE(rig.window->Deals().PlayedOnItsDay(), dealt == 20270103);
}

// Seven colours stored: a deal that brings its own colours plays in them,
// and the next start still opens in the mode the player chose.
void DealsWindowTest::onlyThePlayersOwnModeChangeIsStored_data()
{
    QTest::addColumn<std::optional<DealNumber>>("deal");
    QTest::addColumn<bool>("daily");
    QTest::addColumn<std::optional<int>>("colours");
    QTest::addColumn<bool>("menuSixColours"); // then the player picks six colours
    QTest::addColumn<int>("playedIn");
    QTest::addColumn<QByteArray>("stored");
    const std::optional<DealNumber> none;
    QTest::newRow("--daily") << none << true << std::optional<int>() << false << 6 << QByteArray("7");
    QTest::newRow("--deal 42 --colours 6") << std::optional<DealNumber>(42) << false << std::optional(6) << false << 6
                                           << QByteArray("7");
    QTest::newRow("--colours 6") << none << false << std::optional(6) << false << 6 << QByteArray("7");
    QTest::newRow("--daily, then the menu's six colours") << none << true << std::optional<int>() << true << 6
                                                          << QByteArray("6");
}

void DealsWindowTest::onlyThePlayersOwnModeChangeIsStored()
{
    QFETCH(std::optional<DealNumber>, deal);
    QFETCH(bool, daily);
    QFETCH(std::optional<int>, colours);
    QFETCH(bool, menuSixColours);
    QFETCH(int, playedIn);
    QFETCH(QByteArray, stored);
    WriteAll(settings::SettingsFilePath(), "[Pelmora]\nGameMode=7\n");
    {
        WindowRig rig;
        rig.window->StartAs(deal, daily, colours);
        QCOMPARE(rig.window->core().GetColorCount(), playedIn);
        if (menuSixColours) {
            rig.Action("Mode6")->trigger();
        }
        rig.window->close();
    }
    QVERIFY(ReadAll(settings::SettingsFilePath()).contains("\nGameMode=" + stored + "\n"));
}

QTEST_MAIN(DealsWindowTest)
#include "tst_deals_window.moc"

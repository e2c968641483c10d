// Deal numbers and their par: numbers pinned to boards, the par's presses
// replayed by the rules themselves, and the search's own guarantees.

#include "Deal.h"
#include "GameCore.h"
#include "ParSearch.h"
#include "Replay.h"
#include "RecordingPorts.h"

#include <QtTest>

#include <string>

using namespace pelmora;
using namespace pelmora::testing;

Q_DECLARE_METATYPE(DealNumber)

namespace {

// A board as ten groups of ten digits, row 1 first, column 1 first.
std::string Rows(const DealtBoard& board)
{
    std::string text;
    for (int row = 0; row < rules::BoardSize; ++row) {
        if (row > 0)
            text += ' ';
        for (int column = 0; column < rules::BoardSize; ++column)
            text += char('0' + board[std::size_t(column)][std::size_t(row)]);
    }
    return text;
}

// A plain player: the chain's colour while a cell of it is open, else the
// first open cell, column by column.
std::vector<Cell> GreedyPresses(const DealtBoard& board)
{
    bool cleared[12][12] = {};
    std::vector<Cell> presses{{1, 1}};
    cleared[1][1] = true;
    int chain = board[0][0];
    while (presses.size() < std::size_t(rules::BlocksPerGame)) {
        std::optional<Cell> same, any;
        for (int c = 1; c <= 10; ++c)
            for (int r = 1; r <= 10; ++r) {
                if (cleared[c][r] || !(cleared[c - 1][r] || cleared[c + 1][r] || cleared[c][r - 1] || cleared[c][r + 1]))
                    continue;
                if (!any)
                    any = Cell{c, r};
                if (!same && board[std::size_t(c - 1)][std::size_t(r - 1)] == chain)
                    same = Cell{c, r};
            }
        const Cell next = same ? *same : *any;
        cleared[next.column][next.row] = true;
        chain = board[std::size_t(next.column - 1)][std::size_t(next.row - 1)];
        presses.push_back(next);
    }
    return presses;
}

struct Rig {
    CallLog log, lifeLog;
    RecordingView view{log};
    RecordingMusic music{log};
    RecordingLife life{lifeLog};
    GameCore core;
    Rig(DealNumber deal, int colours) : core(view, music, life, std::make_unique<SeededRandom>(deal))
    {
        core.RestoreStoredFields({colours, 0, false});
    }
};

} // namespace

class DealsTest : public QObject {
    Q_OBJECT

private slots:
    void numbersGiveTheSameBoardsEverywhere_data();
    void numbersGiveTheSameBoardsEverywhere();
    void dealNumbersAsTyped_data();
    void dealNumbersAsTyped();
    void theParIsScoredByTheRulesThemselves_data();
    void theParIsScoredByTheRulesThemselves();
    void aSearchFromTheMiddleOfAGameGoesOnFromThere_data();
    void aSearchFromTheMiddleOfAGameGoesOnFromThere();
    void aStoppedSearchSaysSo();
    void pressesTheRulesRefuseScoreNothing();
};

// Pinned: a change to the generator or its mapping to colours would make
// every shared number and stored par a different deal.
void DealsTest::numbersGiveTheSameBoardsEverywhere_data()
{
    QTest::addColumn<DealNumber>("deal");
    QTest::addColumn<int>("colours");
    QTest::addColumn<QString>("rows");
    QTest::newRow("0") << DealNumber(0) << 6
                       << "5255355530 2431052515 0350001213 5310005512 0454440520 1332531520 1221111042 4411243435 "
                          "1132251505 5551043231";
    QTest::newRow("1") << DealNumber(1) << 6
                       << "3203513034 4303400412 5222114520 2302353455 2211524343 4103501250 5333130345 3444000505 "
                          "1404553410 4554550041";
    QTest::newRow("1234567890") << DealNumber(1234567890) << 6
                                << "1215210342 3135000445 0403031315 0531413221 2210013113 2103030451 2352044310 "
                                   "1122531032 3212331413 5431031240";
    QTest::newRow("the largest, 7 colours")
        << DealNumber(9999999999ULL) << 7
        << "2525013356 1164640253 5435133166 5520403215 1536665403 1130254633 0430016641 6151453152 1511622423 "
           "3103522260";
    QTest::newRow("14 December 2026's day") << DailyDealNumber(2026, 12, 14) << DailyColours
                                            << "0340534225 1343205354 4420423521 0303105423 1153110430 5451121400 "
                                               "5542155103 3214534422 1532233201 1301221443";
    QTest::newRow("42, 7 colours") << DealNumber(42) << 7
                                   << "5165321605 1305116453 1344114111 2345520523 0404402554 6112254510 1050046054 "
                                      "5351032551 2065366255 4440606351";
}

void DealsTest::numbersGiveTheSameBoardsEverywhere()
{
    QFETCH(DealNumber, deal);
    QFETCH(int, colours);
    QFETCH(QString, rows);
    QCOMPARE(QString::fromStdString(Rows(BoardOfDeal(deal, colours))), rows);
    // The rules deal the same board, column by column.
    Rig rig(deal, colours);
    rig.core.StartDeal(deal);
    QCOMPARE(rig.core.GetDealNumber(), deal);
    for (int column = 1; column <= 10; ++column)
        for (int row = 1; row <= 10; ++row)
            QCOMPARE(rig.core.GetCell(column, row),
                     int(BoardOfDeal(deal, colours)[std::size_t(column - 1)][std::size_t(row - 1)]));
}

void DealsTest::dealNumbersAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number"); // -1: not a deal number
    QTest::newRow("0") << "0" << qint64(0);
    QTest::newRow("ten digits") << "9999999999" << qint64(9999999999LL);
    QTest::newRow("leading zeros") << "0000000042" << qint64(42);
    QTest::newRow("eleven digits") << "10000000000" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("a sign") << "-5" << qint64(-1);
    QTest::newRow("a space inside") << "12 34" << qint64(-1);
    QTest::newRow("full-width digits") << "１２３" << qint64(-1);
}

void DealsTest::dealNumbersAsTyped()
{
    QFETCH(QString, text);
    QFETCH(qint64, number);
    const std::optional<DealNumber> parsed = ParseDealNumber(text.toStdString());
    QCOMPARE(parsed ? qint64(*parsed) : qint64(-1), number);
}

void DealsTest::theParIsScoredByTheRulesThemselves_data()
{
    QTest::addColumn<DealNumber>("deal");
    QTest::addColumn<int>("colours");
    QTest::newRow("1, 6 colours") << DealNumber(1) << 6;
    QTest::newRow("1, 7 colours") << DealNumber(1) << 7;
    QTest::newRow("1234567890, 6 colours") << DealNumber(1234567890) << 6;
    QTest::newRow("9999999999, 7 colours") << DealNumber(9999999999ULL) << 7;
}

// The par's hundred presses, played through GameCore, finish the game with
// exactly the par; the same deal gives the same par and path again.
void DealsTest::theParIsScoredByTheRulesThemselves()
{
    QFETCH(DealNumber, deal);
    QFETCH(int, colours);
    const SearchResult par = FindPar(deal, colours);
    QVERIFY(!par.stopped);
    QCOMPARE(int(par.path.size()), rules::BlocksPerGame);
    Rig rig(deal, colours);
    rig.core.StartDeal(deal);
    for (const Cell& cell : par.path)
        rig.core.PressBlock(cell.column, cell.row);
    QCOMPARE(rig.core.GetClearedCount(), rules::BlocksPerGame);
    QCOMPARE(rig.core.GetScore(), par.score);
    QCOMPARE(ScoreOfPresses(BoardOfDeal(deal, colours), par.path), par.score);
    const SearchResult again = FindPar(deal, colours);
    QCOMPARE(again.score, par.score);
    QVERIFY(again.path == par.path);
    // Worth beating: well above a player who goes on with the chain when
    // they can, and else takes the first cell open.
    const int greedy = ScoreOfPresses(BoardOfDeal(deal, colours), GreedyPresses(BoardOfDeal(deal, colours)));
    QVERIFY2(par.score > greedy * 3 / 2, qPrintable(QString("par %1, greedy %2").arg(par.score).arg(greedy)));
}

void DealsTest::aSearchFromTheMiddleOfAGameGoesOnFromThere_data()
{
    QTest::addColumn<DealNumber>("deal");
    QTest::addColumn<int>("colours");
    QTest::addColumn<QString>("way"); // how the game got there: "par" or "greedy"
    QTest::addColumn<int>("made");    // presses made
    QTest::newRow("77: 40 presses along the par") << DealNumber(77) << 6 << "par" << 40;
    QTest::newRow("77: 1 greedy press") << DealNumber(77) << 6 << "greedy" << 1;
    QTest::newRow("77: 37 greedy presses") << DealNumber(77) << 6 << "greedy" << 37;
    QTest::newRow("5, 7 colours: 63 greedy presses") << DealNumber(5) << 7 << "greedy" << 63;
    QTest::newRow("9999999999: 99 greedy presses") << DealNumber(9999999999ULL) << 6 << "greedy" << 99;
    QTest::newRow("20261214, 7 colours: 12 along the par") << DealNumber(20261214) << 7 << "par" << 12;
}

// From a position part-way through a game, on the par's path or off it, the
// search goes on from there: what it returns are the remaining presses,
// and the rules themselves, played from the deal, score them as it says.
void DealsTest::aSearchFromTheMiddleOfAGameGoesOnFromThere()
{
    QFETCH(DealNumber, deal);
    QFETCH(int, colours);
    QFETCH(QString, way);
    QFETCH(int, made);
    const DealtBoard board = BoardOfDeal(deal, colours);
    const std::vector<Cell> before = way == "par" ? FindPar(deal, colours).path : GreedyPresses(board);
    Position middle{board, colours, std::vector<Cell>(before.begin(), before.begin() + made)};
    const SearchResult rest = SearchBest(middle, HintEffort);
    QCOMPARE(int(rest.path.size()), rules::BlocksPerGame - made);

    Rig rig(deal, colours);
    rig.core.StartDeal(deal);
    for (const Cell& cell : middle.cleared)
        QVERIFY(rig.core.PressBlock(cell.column, cell.row).Cleared());
    for (const Cell& cell : rest.path)
        QVERIFY2(rig.core.PressBlock(cell.column, cell.row).Cleared(),
                 qPrintable(QString("(%1, %2) refused").arg(cell.column).arg(cell.row)));
    QVERIFY(!rig.core.IsPlaying());
    QCOMPARE(rig.core.GetScore(), rest.score);
    QCOMPARE(ScoreByTheRules({board, colours, rig.core.GetPresses()}), std::optional(rest.score));
}

void DealsTest::aStoppedSearchSaysSo()
{
    std::atomic<bool> stop{true};
    const SearchResult stopped = FindPar(5, 6, ParEffort, &stop);
    QVERIFY(stopped.stopped);
    QVERIFY(stopped.path.empty());
}

void DealsTest::pressesTheRulesRefuseScoreNothing()
{
    const DealtBoard board = BoardOfDeal(3, 6);
    QCOMPARE(ScoreOfPresses(board, {{1, 1}, {1, 2}}) > 0, true);
    QCOMPARE(ScoreOfPresses(board, {{1, 1}, {3, 3}}), -1);  // touches nothing cleared
    QCOMPARE(ScoreOfPresses(board, {{1, 1}, {1, 1}}), -1);  // cleared already
    QCOMPARE(ScoreOfPresses(board, {{0, 1}}), -1);          // off the board
    QCOMPARE(ScoreOfPresses(board, {{10, 10}, {10, 11}}), -1);
}

QTEST_GUILESS_MAIN(DealsTest)
#include "tst_deals.moc"

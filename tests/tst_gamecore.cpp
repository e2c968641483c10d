// The rules, observed as the ordered calls they make on the two ports.

#include "GameCore.h"
#include "GameTexts.h"
#include "RecordingPorts.h"
#include "ScriptedRandom.h"
#include "Snake.h"

#include <QtTest>

#include <cmath>
#include <cstdio>
#include <set>
#include <limits>

using namespace pelmora;
using namespace pelmora::testing;
using Calls = std::vector<std::string>;

// Drives GameCore through its public calls and checks the exact sequence of calls it makes on
// recording ports, along with the state it reports afterwards. Rig wires a core to a shared log
// for view and music and to a separate log for a game's life. The usual path is to restore stored
// fields, start a game with a scripted or seeded random source, clear the log, make one call and
// compare the log. Most cases are table rows, so one body serves many inputs. A long random run
// then checks the same rules against a separately kept score.
Q_DECLARE_METATYPE(Calls)

namespace {

// Columns and rows count from 1 on the playing area, so 1 to 10 are the valid values. Zero and 11
// belong to the ring around it.
struct Press {
    int column, row;
};
using Presses = std::vector<Press>;

// Pixel position of the middle of a cell.
double Mid(int index) { return (index - 1) * 30 + 15; }

// Member order matters. The logs come before the ports that hold them, and the core comes last
// because its constructor takes the ports and members are built in declaration order.
struct Rig {
    CallLog log;
    RecordingView view{log};
    RecordingMusic music{log};
    // A game's life on a log of its own: the two ports' calls stay as the
    // tests below state them.
    CallLog lifeLog;
    RecordingLife life{lifeLog};
    GameCore core;

    // The stored fields are, in order, colour count, high score and music on. They are restored
    // before any test body runs, so each test starts from a known idle core.
    explicit Rig(std::unique_ptr<RandomSource> random, StoredFields stored = {})
        : core(view, music, life, std::move(random))
    {
        core.RestoreStoredFields(stored);
    }
    // Turns a cell into a point and goes through the pixel entry point, so the conversion from
    // pixels to cells is exercised too. Column 4 becomes x = 3 * 30 + 15 = 105, well inside the
    // cell that runs from 90 to 120.
    void Press(int column, int row) { core.PressCell(Mid(column), Mid(row)); }
    void PressAll(const Presses& presses)
    {
        // Inside this struct the name Press means the method above, which hides the struct of the
        // same name, so the loop variable is declared with auto.
        for (auto p : presses)
            Press(p.column, p.row);
    }
};

// A board whose column c is all colour colours[c-1].
std::vector<int> ColumnsOf(std::initializer_list<int> colours)
{
    // The deal runs down one column after another, so ten equal values in a row fill one column.
    // Ten colours give the 100 values of a full board.
    std::vector<int> out;
    for (int c : colours)
        for (int row = 0; row < 10; ++row)
            out.push_back(c);
    return out;
}

// The qualified name is needed because this function hides the template it calls. The path steps
// from neighbour to neighbour over all 100 cells and ends at (10,1), so each press is accepted and
// the last one finishes the game.
Presses Snake() { return testing::Snake<Press>(); }

// Every block gets colour 0, so a walk along the snake is one unbroken chain, and score and chain
// length depend only on the number of presses.
std::unique_ptr<RandomSource> OneColour() { return std::make_unique<ScriptedRandom>(std::vector<int>{0}, 6); }

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template and must be
// used at global scope.
Q_DECLARE_METATYPE(Presses)

class GameCoreTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row
    // added there. Rename both together, or the test loses its rows.
    void startGame_data();
    void startGame();
    void dealsColumnByColumnWithinColourCount_data();
    void dealsColumnByColumnWithinColourCount();
    void dealIsReproducibleFromSeed();
    void storedColourCountOutsideSixOrSeven_data();
    void storedColourCountOutsideSixOrSeven();
    void misbehavingGeneratorStaysInRange();
    void setColorCount_data();
    void setColorCount();
    void toggleMusic_data();
    void toggleMusic();
    void pressOrder_data();
    void pressOrder();
    void chainScores_data();
    void chainScores();
    void completion_data();
    void completion();
    void pressesThatDoNothing_data();
    void pressesThatDoNothing();
    void pressesOffTheBoard_data();
    void pressesOffTheBoard();
    void longRandomPlayKeepsInvariants();
    void gameLife_data();
    void gameLife();
    void finishIsToldBeforeTheCongratulation();
};

// ---------------------------------------------------------------- StartGame

void GameCoreTest::startGame_data()
{
    QTest::addColumn<bool>("inGame");
    QTest::addColumn<bool>("bgmOn");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<Calls>("expected");
    QTest::addColumn<bool>("deals");

    QTest::newRow("idle, music on: Play before the deal") << false << true << false << Calls{"Play"} << true;
    QTest::newRow("idle, music off: silent deal") << false << false << false << Calls{} << true;
    QTest::newRow("in game, declined") << true << true << false << Calls{"AskYesNo->no"} << false;
    QTest::newRow("in game, accepted: no music command") << true << true << true << Calls{"AskYesNo->yes"} << true;
    QTest::newRow("in game, music off, accepted") << true << false << true << Calls{"AskYesNo->yes"} << true;
}

void GameCoreTest::startGame()
{
    // QFETCH looks a column up by name and checks its type, so these names and types must stay the
    // same as in the addColumn calls.
    QFETCH(bool, inGame);
    QFETCH(bool, bgmOn);
    QFETCH(bool, answer);
    QFETCH(Calls, expected);
    QFETCH(bool, deals);

    Rig rig(std::make_unique<SeededRandom>(7), {6, 0, bgmOn});
    // The first StartGame asks nothing, as no game is running. The second press touches the first
    // and is accepted whatever the colours, so two cleared blocks tell the old game from a fresh
    // deal. Clearing the log leaves only the calls of the second StartGame to compare.
    if (inGame) {
        rig.core.StartGame();
        rig.Press(1, 1);
        rig.Press(1, 2);
        rig.log.Clear();
    }
    const auto boardBefore = rig.core.GetBoard();
    const int scoreBefore = rig.core.GetScore();
    // Queued just before the call under test. In the idle rows no question is expected, and one
    // that was asked would show up in the log.
    rig.view.answers = {answer};

    rig.core.StartGame();

    QCOMPARE(rig.log.WithoutTiles(), expected);
    // rfind with position 0 matches only at the start of the string, so this counts the calls that
    // begin with DrawTile. A full deal draws 10 * 10 = 100 of them.
    const long tiles = std::count_if(rig.log.calls.begin(), rig.log.calls.end(),
                                     [](const std::string& c) { return c.rfind("DrawTile", 0) == 0; });
    QCOMPARE(tiles, deals ? 100L : 0L);
    // The question or Play comes before the first tile is drawn.
    if (!expected.empty())
        QCOMPARE(rig.log.calls.front(), expected.front());
    // A refusal must leave board, score and the two cleared blocks as they were. In all other rows
    // the game is fresh, with the empty marker as chain colour so that the first press cannot
    // extend a chain.
    if (inGame && !answer) {
        QVERIFY(rig.core.GetBoard() == boardBefore);
        QCOMPARE(rig.core.GetScore(), scoreBefore);
        QCOMPARE(rig.core.GetClearedCount(), 2);
        QCOMPARE(rig.view.prompts, std::vector<std::string>{texts::AbandonGameQuestion});
    } else {
        QVERIFY(rig.core.IsPlaying());
        QCOMPARE(rig.core.GetScore(), 0);
        QCOMPARE(rig.core.GetClearedCount(), 0);
        QCOMPARE(rig.core.GetChainLength(), 0);
        QCOMPARE(rig.core.GetChainColor(), rules::EmptyCell);
    }
}

void GameCoreTest::dealsColumnByColumnWithinColourCount_data()
{
    QTest::addColumn<int>("colours");
    QTest::newRow("six") << 6;
    QTest::newRow("seven") << 7;
}

void GameCoreTest::dealsColumnByColumnWithinColourCount()
{
    QFETCH(int, colours);
    Rig rig(MakeClockRandom(), {colours, 0, false});
    std::set<int> seen;
    for (int game = 0; game < 20; ++game) {
        rig.log.Clear();
        rig.core.StartGame();
        Calls tiles;
        for (const auto& c : rig.log.calls)
            if (c.rfind("DrawTile", 0) == 0)
                tiles.push_back(c);
        // Checked before the loop because tiles[i] is not range checked.
        QCOMPARE(tiles.size(), size_t(100));
        int i = 0;
        for (int column = 1; column <= 10; ++column) {
            // The running index follows the deal order: i = 0 is column 1, row 1, and i = 10 is
            // column 2, row 1. A deal that went row by row would fail at the second tile.
            for (int row = 1; row <= 10; ++row, ++i) {
                const int k = rig.core.GetCell(column, row);
                QVERIFY(k >= 0 && k < colours);
                seen.insert(k);
                QCOMPARE(tiles[i], "DrawTile(" + std::to_string(column) + "," + std::to_string(row) + ","
                                       + std::to_string(k) + ")");
            }
        }
        // The ring around the playing area is never dealt.
        for (int j = 0; j < 12; ++j) {
            // Zero is also a valid block colour, so a ring cell must not read as cleared. If it
            // did, a block on the edge would seem to have a cleared neighbour.
            QCOMPARE(rig.core.GetCell(0, j), 0);
            QCOMPARE(rig.core.GetCell(11, j), 0);
            QCOMPARE(rig.core.GetCell(j, 0), 0);
            QCOMPARE(rig.core.GetCell(j, 11), 0);
        }
        // From the second round on a game is in progress and StartGame asks before dealing, so a
        // yes has to be waiting.
        rig.view.answers = {true};
    }
    QCOMPARE(int(seen.size()), colours); // every colour turns up over 2000 cells
}

void GameCoreTest::dealIsReproducibleFromSeed()
{
    Rig a(std::make_unique<SeededRandom>(42)), b(std::make_unique<SeededRandom>(42)),
        c(std::make_unique<SeededRandom>(43));
    a.core.StartGame();
    b.core.StartGame();
    c.core.StartGame();
    // Whole logs are compared, which covers the order of the calls as well as the colours. The
    // third rig has another seed and shows that the seed really reaches the deal.
    QCOMPARE(a.log.calls, b.log.calls);
    QVERIFY(a.log.calls != c.log.calls);
}

// ------------------------------------------------------- stored colour count

void GameCoreTest::storedColourCountOutsideSixOrSeven_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("used");
    QTest::newRow("6") << 6 << 6;
    QTest::newRow("7") << 7 << 7;
    // Whatever is stored, only 6 and 7 are kept. The neighbours 5 and 8, zero, a negative number
    // and both ends of int all fall back to 6.
    QTest::newRow("0") << 0 << 6;
    QTest::newRow("5") << 5 << 6;
    QTest::newRow("8") << 8 << 6;
    QTest::newRow("-1") << -1 << 6;
    QTest::newRow("INT_MAX") << std::numeric_limits<int>::max() << 6;
    QTest::newRow("INT_MIN") << std::numeric_limits<int>::min() << 6;
}

void GameCoreTest::storedColourCountOutsideSixOrSeven()
{
    QFETCH(int, stored);
    QFETCH(int, used);
    // The top of [0, 1) is where an unchecked count would overflow the sheet.
    Rig rig(std::make_unique<RawRandom>(std::vector<double>{0.0, 0.999999999, 0.5}), {stored, 0, false});
    QCOMPARE(rig.core.GetColorCount(), used);
    rig.core.StartGame();
    for (int column = 1; column <= 10; ++column)
        for (int row = 1; row <= 10; ++row)
            QVERIFY(rig.core.GetCell(column, row) >= 0 && rig.core.GetCell(column, row) < used);
}

void GameCoreTest::misbehavingGeneratorStaysInRange()
{
    const double inf = std::numeric_limits<double>::infinity();
    // None of these values lies in [0, 1). Scaled by 7, 1.0 would give 7, one past the last
    // colour, and -0.5 would give a negative one, while converting NaN or an infinity to int is
    // undefined in C++. Each must still end as a colour from 0 to 6.
    Rig rig(std::make_unique<RawRandom>(std::vector<double>{1.0, -0.5, std::nan(""), inf, -inf, 7.0}), {7, 0, false});
    rig.core.StartGame();
    for (int column = 1; column <= 10; ++column)
        for (int row = 1; row <= 10; ++row)
            QVERIFY(rig.core.GetCell(column, row) >= 0 && rig.core.GetCell(column, row) < 7);
}

// ---------------------------------------------------------- SetColorCount

void GameCoreTest::setColorCount_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("inGame");
    QTest::addColumn<bool>("bgmOn");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<Calls>("expected");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<int>("dealtTiles");

    // The waiting answer is yes, so a question asked by mistake would lead to a deal and show in
    // both the log and the tile count.
    QTest::newRow("same mode does nothing") << 6 << true << true << 6 << true << Calls{} << 6 << 0;
    QTest::newRow("idle: count and checks only") << 6 << false << true << 7 << false << Calls{"ShowModeChecks(7)"} << 7 << 0;
    QTest::newRow("in game, declined") << 6 << true << true << 7 << false << Calls{"AskYesNo->no"} << 6 << 0;
    QTest::newRow("in game, accepted, music on: Play although playing")
        << 6 << true << true << 7 << true << Calls{"AskYesNo->yes", "Play", "ShowModeChecks(7)"} << 7 << 100;
    QTest::newRow("in game, accepted, music off")
        << 7 << true << false << 6 << true << Calls{"AskYesNo->yes", "ShowModeChecks(6)"} << 6 << 100;
    QTest::newRow("not a colour count") << 6 << false << true << 9 << true << Calls{} << 6 << 0;
}

void GameCoreTest::setColorCount()
{
    QFETCH(int, from);
    QFETCH(bool, inGame);
    QFETCH(bool, bgmOn);
    QFETCH(int, to);
    QFETCH(bool, answer);
    QFETCH(Calls, expected);
    QFETCH(int, countAfter);
    QFETCH(int, dealtTiles);

    Rig rig(std::make_unique<SeededRandom>(3), {from, 0, bgmOn});
    if (inGame) {
        rig.core.StartGame();
        // One cleared block marks the old game: the count stays 1 if the change is declined and is
        // 0 after a new deal.
        rig.Press(5, 5);
    }
    rig.log.Clear();
    rig.view.answers = {answer};
    rig.core.SetColorCount(to);

    QCOMPARE(rig.log.WithoutTiles(), expected);
    QCOMPARE(rig.core.GetColorCount(), countAfter);
    // The log holds tiles and other calls, so the difference between the full and the filtered
    // size is the number of tiles drawn.
    QCOMPARE(int(rig.log.calls.size() - rig.log.WithoutTiles().size()), dealtTiles);
    if (dealtTiles) {
        QVERIFY(rig.core.IsPlaying());
        QCOMPARE(rig.core.GetClearedCount(), 0);
        // The question, then the music, then the tiles, then the check marks.
        QCOMPARE(rig.log.calls.back(), expected.back());
    }
    if (inGame && !answer)
        QCOMPARE(rig.core.GetClearedCount(), 1);
}

// ------------------------------------------------------------ ToggleMusic

void GameCoreTest::toggleMusic_data()
{
    QTest::addColumn<bool>("inGame");
    QTest::addColumn<bool>("bgmOn");
    QTest::addColumn<Calls>("expected");
    // While idle only the check mark changes. During a game the mark comes first and the music
    // command follows.
    QTest::newRow("idle, on to off") << false << true << Calls{"ShowMusicCheck(0)"};
    QTest::newRow("idle, off to on") << false << false << Calls{"ShowMusicCheck(1)"};
    QTest::newRow("in game, on to off") << true << true << Calls{"ShowMusicCheck(0)", "StopAndRewind"};
    QTest::newRow("in game, off to on") << true << false << Calls{"ShowMusicCheck(1)", "Play"};
}

void GameCoreTest::toggleMusic()
{
    QFETCH(bool, inGame);
    QFETCH(bool, bgmOn);
    QFETCH(Calls, expected);
    Rig rig(std::make_unique<SeededRandom>(1), {6, 0, bgmOn});
    if (inGame)
        rig.core.StartGame();
    rig.log.Clear();
    rig.core.ToggleMusic();
    // Compares the unfiltered log, so a toggle that redrew even one tile would fail.
    QCOMPARE(rig.log.calls, expected);
    QCOMPARE(rig.core.GetBgmOn(), !bgmOn);
}

// ------------------------------------------------------------- PressCell

void GameCoreTest::pressOrder_data()
{
    QTest::addColumn<std::vector<int>>("board");
    QTest::addColumn<Presses>("setup");
    QTest::addColumn<Press>("press");
    QTest::addColumn<Calls>("expected");

    // Column 2 is colour 1, column 3 is colour 2 and columns 1 and 7 are colour 0. A step down a
    // column extends a chain and a step sideways breaks it.
    const auto stripes = ColumnsOf({0, 1, 2, 3, 4, 5, 0, 1, 2, 3});
    QTest::newRow("first press: score, chain, blank, preview")
        << stripes << Presses{} << Press{2, 4}
        << Calls{"ShowScore(10)", "ShowChainLength(1)", "BlankCell(2,4)", "ShowChainColour(1)"};
    QTest::newRow("same colour extends the chain")
        << stripes << Presses{{2, 4}} << Press{2, 5}
        << Calls{"ShowScore(30)", "ShowChainLength(2)", "BlankCell(2,5)"};
    QTest::newRow("break after a chain of one: no announcement")
        << stripes << Presses{{2, 4}} << Press{3, 4}
        << Calls{"ShowChainColour(2)", "ShowScore(20)", "ShowChainLength(1)", "BlankCell(3,4)"};
    // Three blocks of colour 1 give 10 + 20 + 30 = 60, and the first block of the new chain adds
    // 10, hence 70. The old chain is announced with its own length and colour before anything
    // about the new one is shown.
    QTest::newRow("break after a chain of three: announced in its colour")
        << stripes << Presses{{2, 4}, {2, 5}, {2, 6}} << Press{1, 6}
        << Calls{"AnnounceChain(3,1)", "ShowChainColour(0)", "ShowScore(70)", "ShowChainLength(1)", "BlankCell(1,6)"};
    // Colour 0 is a real colour, so a test for "no chain" that treated zero as nothing would drop
    // this announcement. The score is 10 + 20 + 10 = 40.
    QTest::newRow("black chain announced with colour 0")
        << stripes << Presses{{1, 1}, {1, 2}} << Press{2, 2}
        << Calls{"AnnounceChain(2,0)", "ShowChainColour(1)", "ShowScore(40)", "ShowChainLength(1)", "BlankCell(2,2)"};
}

void GameCoreTest::pressOrder()
{
    QFETCH(std::vector<int>, board);
    QFETCH(Presses, setup);
    QFETCH(Press, press);
    QFETCH(Calls, expected);

    Rig rig(std::make_unique<ScriptedRandom>(board, 6), {6, 0, false});
    rig.core.StartGame();
    rig.PressAll(setup);
    rig.log.Clear();
    rig.Press(press.column, press.row);
    QCOMPARE(rig.log.calls, expected);
    QCOMPARE(rig.core.GetCell(press.column, press.row), rules::EmptyCell);
}

void GameCoreTest::chainScores_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("score");
    // 10 x (1 + 2 + ... + n) up to ten; 20 points a unit from the eleventh.
    int expected = 0;
    // The loop visits every length to keep the running sum right but adds rows only around the
    // step at ten and at 50 and 99. At 99 one block is left, so the game is still open; the full
    // board belongs to the completion test.
    for (int n = 1; n <= 100; ++n) {
        expected += n <= 10 ? 10 * n : 20 * n;
        if (n <= 12 || n == 50 || n == 99)
            QTest::addRow("chain of %d", n) << n << expected;
    }
}

void GameCoreTest::chainScores()
{
    QFETCH(int, length);
    QFETCH(int, score);
    Rig rig(OneColour(), {6, 0, false});
    rig.core.StartGame();
    const Presses snake = Snake();
    rig.PressAll(Presses(snake.begin(), snake.begin() + length));
    QCOMPARE(rig.core.GetScore(), score);
    QCOMPARE(rig.core.GetChainLength(), length);
    const std::string lastBlank = "BlankCell(" + std::to_string(snake[length - 1].column) + ","
        + std::to_string(snake[length - 1].row) + ")";
    // Four calls are enough to look back over. A first press logs score, length, blank and chain
    // colour, and one that extends a chain ends with the blank. The search also needs at least
    // four calls in the log, which the deal's tiles provide.
    QVERIFY(std::find(rig.log.calls.end() - 4, rig.log.calls.end(), lastBlank) != rig.log.calls.end());
    // Fixed numbers guard the formula in the data function: 10 * 55 = 550 for ten blocks, and the
    // eleventh adds 20 * 11 = 220, which makes 770.
    if (length == 10)
        QCOMPARE(score, 550);
    if (length == 11)
        QCOMPARE(score, 770);
}

void GameCoreTest::completion_data()
{
    QTest::addColumn<int>("hiScore");
    QTest::addColumn<bool>("bgmOn");
    QTest::addColumn<Calls>("tail");
    QTest::addColumn<int>("hiAfter");

    // One chain of 100 scores 20 * 5050 less the 10 * 55 that the first ten blocks earn at the
    // lower rate: 101000 - 550 = 100450. These three calls come before the ending in each row.
    const Calls last{"ShowScore(100450)", "ShowChainLength(100)", "BlankCell(10,1)"};
    auto with = [&](Calls more) {
        Calls c = last;
        c.insert(c.end(), more.begin(), more.end());
        return c;
    };
    QTest::newRow("new high score: congratulate, then store, then stop")
        << 0 << true << with({"ShowInfo", "ShowHiScore(100450)", "StopAndRewind"}) << 100450;
    // Only a strictly greater score counts as a new high score, so a tie neither congratulates nor
    // stores.
    QTest::newRow("equal high score: no congratulation") << 100450 << true << with({"StopAndRewind"}) << 100450;
    QTest::newRow("lower score: music off still rewinds") << 200000 << false << with({"StopAndRewind"}) << 200000;
}

void GameCoreTest::completion()
{
    QFETCH(int, hiScore);
    QFETCH(bool, bgmOn);
    QFETCH(Calls, tail);
    QFETCH(int, hiAfter);

    Rig rig(OneColour(), {6, hiScore, bgmOn});
    rig.core.StartGame();
    rig.PressAll(Snake());
    // Keeps end() - tail.size() below from pointing before the start of the log.
    QVERIFY(rig.log.calls.size() >= tail.size());
    QCOMPARE(Calls(rig.log.calls.end() - tail.size(), rig.log.calls.end()), tail);
    QCOMPARE(rig.core.GetScore(), 100450);
    QCOMPARE(rig.core.GetHiScore(), hiAfter);
    QVERIFY(!rig.core.IsPlaying());
    // Only the row with a new high score has more than four calls in its tail, six in all; the
    // others have three plus the stop.
    if (tail.size() > 4)
        QCOMPARE(rig.view.prompts.back(), std::string(texts::HiScoreCongratulation));

    // After completion, presses are ignored until the next Start.
    rig.log.Clear();
    // Walks the diagonal from the lower left to the upper right corner, so each column and each
    // row is pressed while the game is over.
    for (int i = 0; i < 300; ++i)
        rig.core.PressCell(i, 299 - i);
    QVERIFY(rig.log.calls.empty());
    QCOMPARE(rig.core.GetScore(), 100450);
    // No answer is queued and no question may appear, since a finished game is not one that can be
    // abandoned.
    rig.core.StartGame();
    QCOMPARE(rig.log.WithoutTiles(), bgmOn ? Calls{"Play"} : Calls{});
}

void GameCoreTest::pressesThatDoNothing_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<Presses>("setup");
    QTest::addColumn<Press>("press");
    // After the first press a block counts only if it shares an edge with a cleared cell. The rows
    // try no game, a cell already cleared, a gap of one column, a shared corner, and a corner
    // block whose outer neighbours are ring cells.
    QTest::newRow("before the first Start") << false << Presses{} << Press{1, 1};
    QTest::newRow("on a cleared cell") << true << Presses{{4, 4}} << Press{4, 4};
    QTest::newRow("no cleared neighbour") << true << Presses{{4, 4}} << Press{6, 4};
    QTest::newRow("corner only") << true << Presses{{4, 4}} << Press{5, 5};
    QTest::newRow("edge block, ring does not count") << true << Presses{{5, 5}} << Press{1, 1};
}

void GameCoreTest::pressesThatDoNothing()
{
    QFETCH(bool, start);
    QFETCH(Presses, setup);
    QFETCH(Press, press);
    Rig rig(std::make_unique<SeededRandom>(11), {6, 0, false});
    if (start)
        rig.core.StartGame();
    rig.PressAll(setup);
    // Taken after the setup presses, so the comparison covers just the one press that has to be
    // ignored.
    const auto board = rig.core.GetBoard();
    const int score = rig.core.GetScore(), cleared = rig.core.GetClearedCount();
    rig.log.Clear();
    rig.Press(press.column, press.row);
    QVERIFY(rig.log.calls.empty());
    QVERIFY(rig.core.GetBoard() == board);
    QCOMPARE(rig.core.GetScore(), score);
    QCOMPARE(rig.core.GetClearedCount(), cleared);
}

void GameCoreTest::pressesOffTheBoard_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("column"); // 0: ignored
    QTest::addColumn<int>("row");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A cell spans 30 pixels with its lower edge included: 29.9 / 30 truncates to 0 and gives
    // column 1, while 30.0 / 30 is 1 and gives column 2.
    QTest::newRow("x 29.9 is column 1") << 29.9 << 0.0 << 1 << 1;
    QTest::newRow("x 30.0 is column 2") << 30.0 << 0.0 << 2 << 1;
    QTest::newRow("last pixel of the area") << 299.99 << 299.99 << 10 << 10;
    // The largest double below 300. Its quotient by 30 must stay under 10, or the press would land
    // in column 11.
    QTest::newRow("just below 300") << std::nextafter(300.0, 0.0) << 15.0 << 10 << 1;
    QTest::newRow("column 11 (border)") << 300.0 << 15.0 << 0 << 0;
    QTest::newRow("row 11 (border)") << 15.0 << 300.5 << 0 << 0;
    QTest::newRow("column 12") << 335.0 << 15.0 << 0 << 0;
    // Truncation goes toward zero, so -0.01 / 30 would become 0 and pass for column 1. The sign
    // has to be tested before the conversion to int.
    QTest::newRow("negative") << -0.01 << 15.0 << 0 << 0;
    // Values too large for int, infinities and NaN have no defined conversion to int, so they must
    // be refused while still doubles. NaN also makes every ordered comparison false, so a check
    // written as "outside if below or above" would let it through.
    QTest::newRow("far negative") << -1e300 << -1e300 << 0 << 0;
    QTest::newRow("far positive") << 1e300 << 15.0 << 0 << 0;
    QTest::newRow("beyond int") << 15.0 << 3e10 << 0 << 0;
    QTest::newRow("NaN x") << nan << 15.0 << 0 << 0;
    QTest::newRow("NaN y") << 15.0 << nan << 0 << 0;
    QTest::newRow("+inf") << inf << 15.0 << 0 << 0;
    QTest::newRow("-inf") << 15.0 << -inf << 0 << 0;
}

void GameCoreTest::pressesOffTheBoard()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, column);
    QFETCH(int, row);
    Rig rig(std::make_unique<SeededRandom>(5), {6, 0, false});
    rig.core.StartGame();
    const auto board = rig.core.GetBoard();
    rig.log.Clear();
    rig.core.PressCell(x, y);
    if (column == 0) {
        QVERIFY(rig.log.calls.empty());
        QVERIFY(rig.core.GetBoard() == board);
        QCOMPARE(rig.core.GetClearedCount(), 0);
    } else {
        // A first press logs score and chain length before the blank, which puts the blank at
        // index 2. The at() call throws if the log is shorter than that.
        QCOMPARE(rig.log.calls.at(2), "BlankCell(" + std::to_string(column) + "," + std::to_string(row) + ")");
        QCOMPARE(rig.core.GetCell(column, row), rules::EmptyCell);
    }
}

// ----------------------------------------------------------- random play

// Many games of random presses and commands with random answers. An
// independent model of the score is kept from the colours the presses clear.
void GameCoreTest::longRandomPlayKeepsInvariants()
{
    // A fixed seed, with a generator whose output the C++ standard defines, replays the same raw
    // numbers on each run, so a failure can be repeated.
    std::mt19937 rng(20261212);
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    Rig rig(std::make_unique<SeededRandom>(99), {6, 0, true});
    int modelScore = 0, modelChain = 0, modelColour = -1;
    int completed = 0;

    // Reads all 144 cells including the ring and counts the cleared ones afresh, to compare with
    // the counter the core keeps. The current colour count is a valid upper limit because changing
    // it during a game deals a new board.
    auto checkRanges = [&] {
        int cleared = 0;
        for (int column = 0; column < 12; ++column) {
            for (int row = 0; row < 12; ++row) {
                const int k = rig.core.GetCell(column, row);
                const bool ring = column == 0 || row == 0 || column == 11 || row == 11;
                if (ring)
                    QCOMPARE(k, 0);
                else if (k == rules::EmptyCell)
                    ++cleared;
                else
                    QVERIFY2(k >= 0 && k < rig.core.GetColorCount(), "colour out of range");
            }
        }
        QCOMPARE(rig.core.GetClearedCount(), cleared);
    };

    for (int step = 0; step < 4000000 && completed < 300; ++step) {
        const int what = int(rng() % 10000);
        // Restarts are rare during play, 3 in 10000 steps, so that games can reach their end, and
        // about one step in ten once a game is over. While no game runs this branch takes all
        // values below 1000, so the colour and music commands below happen only during play.
        if (what < 3 || (!rig.core.IsPlaying() && what < 1000)) {
            rig.view.answers = {chance(50)};
            rig.core.StartGame();
        } else if (what < 6) {
            rig.view.answers = {chance(50)};
            rig.core.SetColorCount(int(rng() % 4) + 5); // 5 and 8 are refused
        } else if (what < 12) {
            rig.core.ToggleMusic();
        } else {
            // Mostly on the board, sometimes anywhere at all.
            const double x = chance(98) ? (rng() % 3000) / 10.0 : (double(int(rng())) / 1e3);
            // The usual range is 0.0 to 299.9 in tenths of a pixel. The rare other one spans
            // roughly plus or minus 2.1 million, so most of those points miss the board.
            const double y = chance(98) ? (rng() % 3000) / 10.0 : (double(int(rng())) / 1e3);
            const int before = rig.core.GetClearedCount();
            // The colour is read before the press because an accepted press blanks the cell. It
            // stays -1 for points off the board, so a block cleared by such a press fails the
            // range check below.
            int colour = -1;
            if (x >= 0 && x < 300 && y >= 0 && y < 300)
                colour = rig.core.GetCell(int(x / 30) + 1, int(y / 30) + 1);
            const bool wasPlaying = rig.core.IsPlaying();
            rig.core.PressCell(x, y);
            // A changed count is the sign that the press was accepted. The model does not work out
            // for itself which presses are legal.
            if (rig.core.GetClearedCount() != before) {
                QVERIFY(colour >= 0 && colour < 7);
                // A chain grows only if a block was cleared earlier in this game and the colour
                // matches. After three blocks of colour 2, another one makes the chain 4 and adds
                // 40, while colour 5 starts again at 1 and adds 10.
                modelChain = (before > 0 && colour == modelColour) ? modelChain + 1 : 1;
                modelColour = colour;
                modelScore += modelChain <= 10 ? modelChain * 10 : modelChain * 20;
                if (wasPlaying && !rig.core.IsPlaying())
                    ++completed;
            }
        }
        // A running game with nothing cleared is a fresh deal, so the model starts over. A
        // finished game keeps its score and chain until the next deal, and the model keeps them as
        // well.
        if (rig.core.IsPlaying() && rig.core.GetClearedCount() == 0)
            modelScore = 0, modelChain = 0, modelColour = -1;
        QCOMPARE(rig.core.GetScore(), modelScore);
        QCOMPARE(rig.core.GetChainLength(), modelChain);
        // A full scan reads the whole board, so it is done on every 97th step, while score and
        // chain are compared on each.
        if (step % 97 == 0)
            checkRanges();
        for (const auto& call : rig.log.calls) {
            int a = 0, b = 0, c = 0;
            // sscanf returns the number of values read, so a call with another name gives 0 and
            // falls to the next pattern. Chains of one are not announced, hence the lower limit of
            // 2 below.
            if (std::sscanf(call.c_str(), "DrawTile(%d,%d,%d)", &a, &b, &c) == 3)
                QVERIFY(a >= 1 && a <= 10 && b >= 1 && b <= 10 && c >= 0 && c <= 6);
            else if (std::sscanf(call.c_str(), "AnnounceChain(%d,%d)", &a, &b) == 2)
                QVERIFY(a >= 2 && a <= 100 && b >= 0 && b <= 6);
            else if (std::sscanf(call.c_str(), "ShowChainColour(%d)", &a) == 1)
                QVERIFY(a >= 0 && a <= 6);
        }
        // Emptied on each step so that the loop above checks only new calls and the log does not
        // grow through millions of steps.
        rig.log.Clear();
        rig.view.prompts.clear();
    }
    qInfo("%d games completed", completed);
    // Guards the test itself: if games seldom finished, the step limit would end the loop and the
    // checks above would have covered little.
    QVERIFY2(completed >= 300, "random play should complete many games");
}

// ---------------------------------------------------------------- a game's life

// Replays: commands on a board of three runs of colour (columns 1-2 black,
// 3-5 blue, 6-10 yellow), and the life the rules report. "snake" clears the
// whole board in chains of 20, 30 and 50 blocks: 37,350 points.
void GameCoreTest::gameLife_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<Calls>("expected");

    // The numbers are colour count, score, chain and cleared blocks. Chains of 20, 30 and 50 score
    // 3650 + 8750 + 24950 = 37350. On this board the last chain is also the longest, so 50 fits
    // either reading.
    const QString finishedLine = "Finished(6,37350,50,100)";
    QTest::newRow("dealt, then finished") << QStringList{"start", "snake"} << Calls{"Dealt(6)", finishedLine.toStdString()};
    // "yes" comes before the "start" it answers, because the question is asked and answered inside
    // that call. Two black blocks score 10 + 20 = 30.
    QTest::newRow("a deal over a game abandons it")
        << QStringList{"start", "press 1 1", "press 1 2", "yes", "start"}
        << Calls{"Dealt(6)", "Abandoned(6,30,2,2)", "Dealt(6)"};
    // With no "yes" queued the question counts as declined, so only the first deal is reported.
    QTest::newRow("a deal declined changes nothing") << QStringList{"start", "press 1 1", "start"} << Calls{"Dealt(6)"};
    QTest::newRow("a colour change accepted: the old game at its count, then the new deal")
        << QStringList{"start", "press 1 1", "yes", "mode 7"} << Calls{"Dealt(6)", "Abandoned(6,10,1,1)", "Dealt(7)"};
    QTest::newRow("a colour change declined") << QStringList{"start", "mode 7"} << Calls{"Dealt(6)"};
    QTest::newRow("a colour change with no game deals nothing") << QStringList{"mode 7"} << Calls{};
    // A game counts from its deal, so it is reported as abandoned even with no block cleared. The
    // second close finds no game and adds nothing.
    QTest::newRow("closing abandons the game in progress")
        << QStringList{"start", "close", "close"} << Calls{"Dealt(6)", "Abandoned(6,0,0,0)"};
    QTest::newRow("closing after the finish abandons nothing")
        << QStringList{"start", "snake", "close"} << Calls{"Dealt(6)", finishedLine.toStdString()};
    // No "yes" is queued, yet the second deal goes through, which shows that no question was
    // asked.
    QTest::newRow("a deal after the finish asks nothing and abandons nothing")
        << QStringList{"start", "snake", "start"} << Calls{"Dealt(6)", finishedLine.toStdString(), "Dealt(6)"};
    QTest::newRow("no deal, no game") << QStringList{"press 1 1", "close"} << Calls{};
}

void GameCoreTest::gameLife()
{
    QFETCH(QStringList, commands);
    QFETCH(Calls, expected);

    // Two, three and five columns of one colour each make the runs of 20, 30 and 50 blocks.
    Rig rig(std::make_unique<ScriptedRandom>(ColumnsOf({0, 0, 1, 1, 1, 2, 2, 2, 2, 2}), 6), {6, 0, false});
    for (const QString& command : commands) {
        const QStringList words = command.split(' ');
        if (words[0] == "start")
            rig.core.StartGame();
        else if (words[0] == "yes")
            rig.view.answers.push_back(true);
        else if (words[0] == "mode")
            rig.core.SetColorCount(words[1].toInt());
        else if (words[0] == "press")
            rig.Press(words[1].toInt(), words[2].toInt());
        else if (words[0] == "snake")
            rig.PressAll(Snake());
        else if (words[0] == "close")
            rig.core.AbandonGame();
        else
            QFAIL(qPrintable("unknown command " + command));
    }
    // Only the life log is compared, so these rows do not depend on the view and music calls made
    // along the way.
    QCOMPARE(rig.lifeLog.calls, expected);
}

// A finished game counts before the congratulation opens (the program may
// be ended while it is up), after the last block is shown.
void GameCoreTest::finishIsToldBeforeTheCongratulation()
{
    // All three ports share one log here. Rig keeps the life calls apart, so it cannot show where
    // they fall among the view and music calls.
    CallLog log;
    RecordingView view(log);
    RecordingMusic music(log);
    RecordingLife life(log);
    GameCore core(view, music, life, OneColour());
    core.RestoreStoredFields({6, 0, false});
    core.StartGame();
    // Presses by column and row instead of by pixel, so this ending does not depend on the
    // conversion from points.
    for (auto [column, row] : Snake())
        core.PressBlock(column, row);
    const Calls tail{"BlankCell(10,1)", "Finished(6,100450,100,100)", "ShowInfo", "ShowHiScore(100450)",
                     "StopAndRewind"};
    QVERIFY(log.calls.size() >= tail.size());
    QCOMPARE(Calls(log.calls.end() - tail.size(), log.calls.end()), tail);
    // Music is off, so no Play comes before the tiles. They fill indexes 0 to 99, and the deal is
    // reported right after them.
    QCOMPARE(log.calls[100], std::string("Dealt(6)")); // after the hundred tiles of the deal
}

// Creates a main without an application object, so no test here may rely on an event loop. The
// .moc include below is needed because a class with Q_OBJECT is defined in this source file.
QTEST_APPLESS_MAIN(GameCoreTest)
#include "tst_gamecore.moc"

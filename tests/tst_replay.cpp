// A deal and its presses are a replay: what each press did, as the rules
// say it, and the same game reached again from the deal and the presses.

#include "GameCore.h"
#include "ParSearch.h"
#include "PathWalk.h"
#include "Replay.h"
#include "RecordingPorts.h"
#include "ScriptedRandom.h"
#include "Snake.h"

#include <QtTest>

#include <random>

using namespace pelmora;
using namespace pelmora::testing;

using Presses = std::vector<Cell>;
// Lets a QVariant hold a whole list of presses, which the addColumn and QFETCH calls for Presses
// below go through.
Q_DECLARE_METATYPE(Presses)

namespace {

// A game core wired to recording ports that all write to one log, so calls to the view, the music
// and the life port stay in a single order. Members are built in the order declared: log must
// precede the ports that refer to it, and core must come last because it is built from them.
struct Rig {
    CallLog log;
    RecordingView view{log};
    RecordingMusic music{log};
    RecordingLife life{log};
    GameCore core;
    Rig(std::unique_ptr<RandomSource> random, int colours, int hiScore)
        : core(view, music, life, std::move(random))
    {
        // The colour count and the high score to beat are in place before a test starts its game.
        core.RestoreStoredFields({colours, hiScore, false});
    }
};

// Column c of the board is all colour columns[c - 1].
std::unique_ptr<RandomSource> Columns(std::vector<int> columns)
{
    // The script is read down one column after another, ten equal colours each, so ten entries
    // make the 100 cells of a board.
    std::vector<int> cells;
    for (int colour : columns)
        cells.insert(cells.end(), 10, colour);
    return std::make_unique<ScriptedRandom>(cells, 6);
}

// The qualification is needed: inside this function a plain Snake would find the function itself,
// not the template.
Presses Snake() { return testing::Snake<Cell>(); }

// Puts every field of an outcome into one line, so a single comparison checks them all and a
// failure shows the whole press. The two flags bring their own leading space and leave nothing
// behind when false.
QString Describe(const PressOutcome& o)
{
    // Indexed by the number of o.kind, so the order here must follow the enumeration's.
    static const char* kinds[] = {"Ignored", "Refused", "Cleared"};
    return QString("%1 at %2,%3 colour %4 chain %5 points %6 score %7 ended %8%9%10")
        .arg(kinds[int(o.kind)])
        .arg(o.cell.column)
        .arg(o.cell.row)
        .arg(o.colour)
        .arg(o.chainLength)
        .arg(o.points)
        .arg(o.score)
        .arg(o.endedChain)
        .arg(o.finished ? " finished" : "")
        .arg(o.newHiScore ? " new best" : "");
}

} // namespace

class ReplayTest : public QObject {
    Q_OBJECT

private slots:
    void aPressSaysWhatItDid_data();
    void aPressSaysWhatItDid();
    void aGameAHintHelpedSetsNoHighScore();
    void dealAndPressesPlayTheSameGameAgain_data();
    void dealAndPressesPlayTheSameGameAgain();
    void aWalkAlongTheParShowsWhereAGameLeftIt_data();
    void aWalkAlongTheParShowsWhereAGameLeftIt();
};

void ReplayTest::aPressSaysWhatItDid_data()
{
    QTest::addColumn<std::vector<int>>("columns"); // colour of each column
    QTest::addColumn<int>("hiScore");
    QTest::addColumn<Presses>("presses");
    QTest::addColumn<QString>("last"); // what the last press did
    QTest::addColumn<int>("kept");     // presses the rules keep

    // Colours change every second column: 1 and 2 are colour 0, 3 and 4 colour 1, so cell 5,5 has
    // colour 2.
    const std::vector<int> pairs{0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    QTest::newRow("the first press takes any block") << pairs << 0 << Presses{{5, 5}}
        << "Cleared at 5,5 colour 2 chain 1 points 10 score 10 ended 0" << 1;
    // Each block pays ten times its place in this chain: 10 + 20 + 30 = 60.
    QTest::newRow("a chain grows down a column") << pairs << 0 << Presses{{1, 1}, {1, 2}, {1, 3}}
        << "Cleared at 1,3 colour 0 chain 3 points 30 score 60 ended 0" << 3;
    QTest::newRow("and into the next column of its colour") << pairs << 0 << Presses{{1, 1}, {2, 1}}
        << "Cleared at 2,1 colour 0 chain 2 points 20 score 30 ended 0" << 2;
    // The chain of three made 60; the block of colour 1 starts a new chain at 10, giving 70, and
    // reports the 3 it ended.
    QTest::newRow("a chain of three broken is said") << pairs << 0 << Presses{{2, 1}, {2, 2}, {2, 3}, {3, 3}}
        << "Cleared at 3,3 colour 1 chain 1 points 10 score 70 ended 3" << 4;
    QTest::newRow("a chain of one broken is not") << pairs << 0 << Presses{{2, 1}, {3, 1}}
        << "Cleared at 3,1 colour 1 chain 1 points 10 score 20 ended 0" << 2;
    // A refusal costs nothing: chain and score stay as they were, and the press is not kept.
    QTest::newRow("a block touching only a corner is refused") << pairs << 0 << Presses{{1, 1}, {2, 2}}
        << "Refused at 2,2 colour 0 chain 1 points 0 score 10 ended 0" << 1;
    QTest::newRow("a cleared cell is ignored") << pairs << 0 << Presses{{1, 1}, {1, 1}}
        << "Ignored at 1,1 colour -1 chain 1 points 0 score 10 ended 0" << 1;
    // The outcome names cell 0,0, not the 11,1 that was pressed.
    QTest::newRow("off the board is ignored") << pairs << 0 << Presses{{1, 1}, {11, 1}}
        << "Ignored at 0,0 colour -1 chain 1 points 0 score 10 ended 0" << 1;
    // One point below the final 100450; the next row starts level with it and must not report a
    // new best.
    QTest::newRow("the hundredth block above the high score") << std::vector<int>(10, 0) << 100449 << Snake()
        << "Cleared at 10,1 colour 0 chain 100 points 2000 score 100450 ended 0 finished new best" << 100;
    QTest::newRow("the hundredth block equal to the high score") << std::vector<int>(10, 0) << 100450 << Snake()
        << "Cleared at 10,1 colour 0 chain 100 points 2000 score 100450 ended 0 finished" << 100;
    Presses after = Snake();
    after.push_back({1, 1});
    // The outcome's chain and score read 0 here, yet the 100 presses of the finished game stay
    // kept.
    QTest::newRow("a press after the end is ignored") << std::vector<int>(10, 0) << 0 << after
        << "Ignored at 0,0 colour -1 chain 0 points 0 score 0 ended 0" << 100;
}

void ReplayTest::aPressSaysWhatItDid()
{
    QFETCH(std::vector<int>, columns);
    QFETCH(int, hiScore);
    QFETCH(Presses, presses);
    QFETCH(QString, last);
    QFETCH(int, kept);
    Rig rig(Columns(columns), 6, hiScore);
    rig.core.StartGame();
    PressOutcome outcome;
    // Only the last outcome survives the loop; an earlier press that failed to clear shows up in
    // the kept count instead.
    for (const Cell& cell : presses)
        outcome = rig.core.PressBlock(cell.column, cell.row);
    QCOMPARE(Describe(outcome), last);
    QCOMPARE(Describe(rig.core.LastPress()), last);
    QCOMPARE(int(rig.core.GetPresses().size()), kept);
    // The rules' record of the game replays to the same score.
    QCOMPARE(ScoreByTheRules(rig.core.GetPosition()), std::optional(rig.core.GetScore()));
}

// The same hundredth block above the high score, in a game a hint helped:
// it finishes, but the high score, its display and the congratulation are
// left as they were.
void ReplayTest::aGameAHintHelpedSetsNoHighScore()
{
    Rig rig(Columns(std::vector<int>(10, 0)), 6, 100449);
    rig.core.StartGame();
    rig.core.MarkAssisted();
    // Drops the calls made while starting, so the check below judges only those made by the
    // presses.
    rig.log.Clear();
    PressOutcome outcome;
    for (const Cell& cell : Snake())
        outcome = rig.core.PressBlock(cell.column, cell.row);
    QCOMPARE(Describe(outcome), QStringLiteral("Cleared at 10,1 colour 0 chain 100 points 2000 score 100450 ended 0 finished"));
    QCOMPARE(rig.core.GetHiScore(), 100449);
    // rfind at position 0 asks whether the call begins with ShowHiScore, whatever follows it;
    // ShowInfo must match in full.
    for (const std::string& call : rig.log.calls)
        QVERIFY2(call.rfind("ShowHiScore", 0) != 0 && call != "ShowInfo", call.c_str());
    QVERIFY(rig.core.IsAssisted());
}

void ReplayTest::dealAndPressesPlayTheSameGameAgain_data()
{
    QTest::addColumn<DealNumber>("deal");
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("tries"); // presses tried, most of them refused
    QTest::newRow("1, 6 colours, a few") << DealNumber(1) << 6 << 30;
    QTest::newRow("42, 7 colours, half a game") << DealNumber(42) << 7 << 600;
    QTest::newRow("9999999999, 6 colours, to the end") << DealNumber(9999999999ULL) << 6 << 20000;
    QTest::newRow("20261214, 6 colours, to the end") << DealNumber(20261214) << 6 << 20000;
}

// Random presses on a numbered deal, refused ones among them: the rules
// keep only those that cleared, and the deal with those presses, played
// again, is the same game in every respect the rules show.
void ReplayTest::dealAndPressesPlayTheSameGameAgain()
{
    QFETCH(DealNumber, deal);
    QFETCH(int, colours);
    QFETCH(int, tries);
    Rig played(std::make_unique<SeededRandom>(deal), colours, 0);
    played.core.StartDeal(deal);
    // Seeded from the deal, 214 for 20261214, so a failing row fails the same way on every run.
    std::mt19937 random(unsigned(deal % 1000));
    int cleared = 0;
    // Stops at the end of the game or after the given number of tries, and counts for itself the
    // presses that cleared.
    for (int i = 0; i < tries && played.core.IsPlaying(); ++i)
        cleared += played.core.PressBlock(int(random() % 10) + 1, int(random() % 10) + 1).Cleared();
    QCOMPARE(int(played.core.GetPresses().size()), cleared);
    // Compared after the presses, so the dealt board must still be the full one although cells
    // have since been cleared.
    QCOMPARE(played.core.GetDealtBoard(), BoardOfDeal(deal, colours));

    Rig again(std::make_unique<SeededRandom>(deal), colours, 0);
    again.core.StartDeal(deal);
    // Only kept presses are played, so each one has to clear; a refused one in the record would
    // fail here.
    for (const Cell& cell : played.core.GetPresses())
        QVERIFY(again.core.PressBlock(cell.column, cell.row).Cleared());
    QVERIFY(again.core.GetBoard() == played.core.GetBoard());
    QCOMPARE(again.core.GetScore(), played.core.GetScore());
    QCOMPARE(again.core.GetChainLength(), played.core.GetChainLength());
    QCOMPARE(again.core.GetChainColor(), played.core.GetChainColor());
    QCOMPARE(again.core.GetLongestChain(), played.core.GetLongestChain());
    QCOMPARE(again.core.IsPlaying(), played.core.IsPlaying());
    // The first game also had presses that did not clear and this one had none, so the logs agree
    // only if such presses call no port.
    QCOMPARE(again.log.calls, played.log.calls);
    QCOMPARE(ScoreByTheRules(played.core.GetPosition()), std::optional(played.core.GetScore()));
}

// A player's game beside the par's path of deal 42 in seven colours: the
// first presses of the path, then (off) a clear of the player's own, or
// (refused) a press the rules refuse.
void ReplayTest::aWalkAlongTheParShowsWhereAGameLeftIt_data()
{
    QTest::addColumn<int>("along"); // presses of the path first
    QTest::addColumn<QString>("then"); // "", "off" or "refused"
    QTest::addColumn<int>("leftAt"); // -1: never
    QTest::newRow("the whole path") << 100 << "" << -1;
    QTest::newRow("its own first press") << 0 << "off" << 0;
    QTest::newRow("twelve along, then its own") << 12 << "off" << 12;
    QTest::newRow("ninety-nine along, then its own") << 99 << "off" << -2; // no other block is left
    QTest::newRow("twelve along, then abandoned") << 12 << "" << -1;
    QTest::newRow("no press at all") << 0 << "" << -1;
    QTest::newRow("a press the rules refuse") << 5 << "refused" << -1;
}

void ReplayTest::aWalkAlongTheParShowsWhereAGameLeftIt()
{
    QFETCH(int, along);
    QFETCH(QString, then);
    QFETCH(int, leftAt);
    static const SearchResult par = FindPar(42, 7);
    const DealtBoard board = BoardOfDeal(42, 7);
    std::vector<Cell> played(par.path.begin(), par.path.begin() + along);
    if (then == "off") {
        // The first clear the rules allow that the path does not make next.
        for (int c = 1; c <= 10 && played.size() == std::size_t(along); ++c)
            for (int r = 1; r <= 10 && played.size() == std::size_t(along); ++r) {
                std::vector<Cell> tried = played;
                tried.push_back({c, r});
                if (!(tried.back() == par.path[std::size_t(along)]) && ScoreOfPresses(board, tried) >= 0)
                    played = tried;
            }
        if (leftAt == -2) {
            QCOMPARE(int(played.size()), along); // the last block is the path's
            return;
        }
    } else if (then == "refused") {
        played.push_back(par.path[std::size_t(along) + 40]); // never next to a cleared cell this early
        QVERIFY(ScoreOfPresses(board, played) < 0);
    }
    const std::optional<PathWalk> walk = PathWalk::Of({board, 7, par.path}, played);
    if (then == "refused") {
        QVERIFY(!walk);
        return;
    }
    QVERIFY(walk);
    // The path, through the rules, press by press, to the par.
    QCOMPARE(walk->Path().size(), par.path.size());
    QCOMPARE(walk->Path().back().score, par.score);
    QVERIFY(walk->Path().back().finished);
    for (std::size_t i = 0; i < par.path.size(); ++i)
        QCOMPARE(walk->Path()[i].cell, par.path[i]);
    QCOMPARE(walk->LeftAt(), leftAt < 0 ? std::nullopt : std::optional(std::size_t(leftAt)));
    if (leftAt >= 0) {
        // Up to there both scored the same; the press there is the player's.
        const std::size_t at = std::size_t(leftAt);
        QCOMPARE(walk->ScoreBefore(at), at == 0 ? 0 : walk->Path()[at - 1].score);
        QVERIFY(!(walk->Played()[at].cell == walk->Path()[at].cell));
    }
    QCOMPARE(walk->ScoreBefore(played.size() + 5), played.empty() ? 0 : walk->Played().back().score);
}

// Runs without a GUI application, since the ports only record.
QTEST_GUILESS_MAIN(ReplayTest)
#include "tst_replay.moc"

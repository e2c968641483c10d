/*
 * Runs a game on a 10 by 10 board from the deal to the last block. StartDeal settles a game in
 * progress, has Deal fill the board from the random source, resets the counters and reports the
 * new game to life_. A press, by pixel or by cell, ends up in Press, which checks it, lets one of
 * two clearing methods change the board, chain and score, then tests for the end. Playing gates
 * presses and decides whether the player must first agree to lose a game.
 */
#include "GameCore.h"

#include "GameTexts.h"

#include <algorithm>
#include <cmath>

namespace pelmora {

using namespace rules;

GameCore::GameCore(GameView& view, MusicPlayer& music, GameLife& life, std::unique_ptr<RandomSource> random)
    : view_(view), music_(music), life_(life), random_(std::move(random))
{
}

void GameCore::StartDeal(std::optional<DealNumber> number, std::optional<int> colours)
{
    if (Playing) {
        if (!view_.AskYesNo(texts::AbandonGameQuestion))
            return;
        life_.GameAbandoned(Summary());
    } else if (BgmOn) {
        music_.Play();
    }
    // Must come before Deal, which draws its tiles from ColorCount; the abandoned game's summary
    // above still carries the old count.
    if (colours && IsValidColorCount(*colours) && *colours != ColorCount) {
        ColorCount = *colours;
        view_.ShowModeChecks(ColorCount);
    }
    Deal(number);
    ChainColor = EmptyCell;
    Score = 0;
    ClearedCount = 0;
    ChainLength = 0;
    LongestChain = 0;
    Assisted = false;
    Presses.clear();
    LastPress_ = {};
    Playing = true;
    life_.GameDealt(ColorCount, Deal_);
}

void GameCore::AbandonGame()
{
    if (!Playing)
        return;
    Playing = false;
    life_.GameAbandoned(Summary());
}

GameSummary GameCore::Summary() const
{
    // newHiScore comes from the last press, so it is true only once CompleteIfLastBlock has set
    // it.
    return {ColorCount, Score, LongestChain, ClearedCount, Deal_, Assisted, LastPress_.newHiScore};
}

void GameCore::Deal(std::optional<DealNumber> number)
{
    Deal_ = random_->Begin(number);
    // ColorCount is always 6 or 7 here (see RestoreStoredFields); ColourOf
    // keeps a tile index inside the block sheet whatever the generator does.
    const int colours = IsValidColorCount(ColorCount) ? ColorCount : StoredFields{}.colorCount;
    // The order of the draws is part of the deal: column 1 is filled from row 1 to row 10, then
    // column 2. Swapping the loops would put the same draws on other cells.
    for (int column = 1; column <= BoardSize; ++column) {
        for (int row = 1; row <= BoardSize; ++row) {
            const int colour = ColourOf(random_->Next(), colours);
            Board[column][row] = colour;
            Dealt[std::size_t(column - 1)][std::size_t(row - 1)] = static_cast<std::int8_t>(colour);
            view_.DrawTile(column, row, colour);
        }
    }
}

void GameCore::SetColorCount(int n)
{
    if (ColorCount == n || !IsValidColorCount(n))
        return;
    if (Playing) {
        if (!view_.AskYesNo(texts::ChangeModeQuestion))
            return;
        life_.GameAbandoned(Summary());
        ColorCount = n;
        // With Playing already false, StartGame neither asks a second time nor reports the old
        // game abandoned again; it also starts the music if that is on.
        Playing = false;
        StartGame();
    } else {
        ColorCount = n;
    }
    view_.ShowModeChecks(n);
}

void GameCore::ToggleMusic()
{
    BgmOn = !BgmOn;
    view_.ShowMusicCheck(BgmOn);
    if (!Playing)
        return;
    if (BgmOn)
        music_.Play();
    else
        music_.StopAndRewind();
}

PressOutcome GameCore::PressCell(double x, double y)
{
    LastPress_ = {};
    if (!Playing)
        return LastPress_;
    // Rejects NaN and every position off the playing area before any
    // conversion to int, so nothing outside the board is ever touched.
    const double limit = BoardSize * CellPixels;
    // The upper bound is exclusive: 299.9 falls in column 10, while 300 would give column 11, in
    // the ring.
    if (!(x >= 0.0 && x < limit && y >= 0.0 && y < limit))
        return LastPress_;
    const int column = static_cast<int>(std::floor(x / CellPixels)) + 1;
    const int row = static_cast<int>(std::floor(y / CellPixels)) + 1;
    return Press(column, row);
}

PressOutcome GameCore::PressBlock(int column, int row)
{
    LastPress_ = {};
    return Press(column, row);
}

// Fills LastPress_ as it goes: a box the press opens (the congratulation)
// sees what the press did so far.
PressOutcome GameCore::Press(int column, int row)
{
    if (!Playing)
        return LastPress_;
    LastPress_.chainLength = ChainLength;
    LastPress_.score = Score;
    if (column < 1 || column > BoardSize || row < 1 || row > BoardSize)
        return LastPress_;
    LastPress_.cell = {column, row};
    if (Board[column][row] == EmptyCell)
        return LastPress_;
    LastPress_.colour = Board[column][row];

    // Nothing is cleared yet, so no cell could pass the neighbour test; the first press may take
    // any block.
    if (ClearedCount == 0) {
        ClearFirstBlock(column, row);
    } else {
        if (!TouchesClearedCell(column, row)) {
            LastPress_.kind = PressOutcome::Kind::Refused;
            return LastPress_;
        }
        ClearLaterBlock(column, row);
    }
    // Recorded before CompleteIfLastBlock, so that whoever hears of the finish finds all hundred
    // presses in the list.
    Presses.push_back({column, row});
    LastPress_.kind = PressOutcome::Kind::Cleared;
    LastPress_.chainLength = ChainLength;
    LastPress_.points = PointsForChain(ChainLength);
    LastPress_.score = Score;
    CompleteIfLastBlock();
    return LastPress_;
}

bool GameCore::TouchesClearedCell(int column, int row) const
{
    // Needs no edge checks: column 10 reads index 11, inside the array, and the ring keeps its
    // initial 0, which is not EmptyCell (10), so a border never counts as cleared.
    return Board[column - 1][row] == EmptyCell || Board[column][row - 1] == EmptyCell
        || Board[column + 1][row] == EmptyCell || Board[column][row + 1] == EmptyCell;
}

void GameCore::ClearFirstBlock(int column, int row)
{
    ChainLength = 1;
    ChainColor = Board[column][row];
    LongestChain = 1;
    ClearedCount = 1;
    Score = FirstPressScore;
    view_.ShowScore(Score);
    view_.ShowChainLength(ChainLength);
    view_.BlankCell(column, row);
    view_.ShowChainColour(ChainColor);
    Board[column][row] = EmptyCell;
}

void GameCore::ClearLaterBlock(int column, int row)
{
    const int colour = Board[column][row];
    if (colour == ChainColor) {
        ++ChainLength;
    } else {
        // A lone block is not announced as a chain. The call precedes the update below because it
        // needs the old length and colour.
        if (ChainLength > 1) {
            LastPress_.endedChain = ChainLength;
            view_.AnnounceChain(ChainLength, ChainColor);
        }
        ChainColor = colour;
        ChainLength = 1;
        view_.ShowChainColour(ChainColor);
    }
    LongestChain = std::max(LongestChain, ChainLength);
    Board[column][row] = EmptyCell;
    ++ClearedCount;
    // Uses the length just updated: the tenth block of a chain adds 100, the eleventh 220.
    Score += PointsForChain(ChainLength);
    view_.ShowScore(Score);
    view_.ShowChainLength(ChainLength);
    view_.BlankCell(column, row);
}

void GameCore::CompleteIfLastBlock()
{
    if (ClearedCount != BlocksPerGame)
        return;
    LastPress_.finished = true;
    // The one place that says what a new high score is: a game a hint
    // helped never is one.
    LastPress_.newHiScore = Score > HiScore && !Assisted;
    // Told before the congratulation: the game counts even if the program
    // is ended while the box is open.
    life_.GameFinished(Summary());
    if (LastPress_.newHiScore) {
        view_.ShowInfo(texts::HiScoreCongratulation);
        HiScore = Score;
        view_.ShowHiScore(HiScore);
    }
    music_.StopAndRewind();
    Playing = false;
}

void GameCore::RestoreStoredFields(const StoredFields& stored)
{
    const StoredFields defaults;
    ColorCount = IsValidColorCount(stored.colorCount) ? stored.colorCount : defaults.colorCount;
    HiScore = IsValidHiScore(stored.hiScore) ? stored.hiScore : defaults.hiScore;
    BgmOn = stored.bgmOn;
}

StoredFields GameCore::GetStoredFields() const
{
    return {ColorCount, HiScore, BgmOn};
}

} // namespace pelmora

#pragma once

#include "GameLife.h"
#include "GameRules.h"
#include "GameView.h"
#include "MusicPlayer.h"
#include "Position.h"
#include "PressOutcome.h"
#include "RandomSource.h"
#include "StoredFields.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pelmora {

// The whole state of play and the rules. It draws and plays nothing itself:
// every effect goes out through the GameView and MusicPlayer ports, and
// each game's start and end through the GameLife port. It keeps the board
// as dealt and the presses that cleared a block: the two are a replay of
// the game so far.
class GameCore {
public:
    using BoardArray = std::array<std::array<std::int32_t, rules::BoardArray>, rules::BoardArray>;

    GameCore(GameView& view, MusicPlayer& music, GameLife& life,
             std::unique_ptr<RandomSource> random = MakeClockRandom());

    // Commands.
    // A new deal: one the random source chooses (the clock's, in the game).
    void StartGame() { StartDeal(std::nullopt); }
    // A new deal by its number (one at or above DealNumberLimit counts as
    // none), over a game in progress only once the player agrees.
    // colours, when given and valid, is the new deal's colour count.
    void StartDeal(std::optional<DealNumber> number, std::optional<int> colours = std::nullopt);
    void SetColorCount(int n);
    void ToggleMusic();
    // Each press says what it did (also kept as LastPress until the next).
    PressOutcome PressCell(double x, double y);
    // The press on a cell (column, row), each 1..10: what PressCell does
    // once it has found the cell. Other cells are ignored.
    PressOutcome PressBlock(int column, int row);
    // The program is closing: a game in progress ends, abandoned. Nothing
    // is drawn and nothing is sent to the music.
    void AbandonGame();

    // The stored fields. RestoreStoredFields takes values from the settings;
    // a colour count the game cannot deal or a high score that does not fit
    // the display falls back to its default.
    void RestoreStoredFields(const StoredFields& stored);
    StoredFields GetStoredFields() const;
    int GetColorCount() const { return ColorCount; }
    int GetHiScore() const { return HiScore; }
    bool GetBgmOn() const { return BgmOn; }

    // Read-only view of the rest of the state.
    const BoardArray& GetBoard() const { return Board; }
    int GetCell(int column, int row) const { return Board[column][row]; }
    int GetScore() const { return Score; }
    int GetClearedCount() const { return ClearedCount; }
    bool IsPlaying() const { return Playing; }
    int GetChainLength() const { return ChainLength; }
    int GetChainColor() const { return ChainColor; }
    int GetLongestChain() const { return LongestChain; }
    // The number of the deal in play or last played.
    DealNumber GetDealNumber() const { return Deal_; }
    // The deal in play or last played as it was dealt, and the presses
    // that cleared its blocks so far, in order.
    const DealtBoard& GetDealtBoard() const { return Dealt; }
    const std::vector<Cell>& GetPresses() const { return Presses; }
    Position GetPosition() const { return {Dealt, ColorCount, Presses}; }
    // What the last press did, also while its own effects are still going
    // out (the congratulation of the hundredth block).
    const PressOutcome& LastPress() const { return LastPress_; }
    // A hint was shown in this game: it is recorded as assisted.
    void MarkAssisted() { Assisted = Assisted || Playing; }
    bool IsAssisted() const { return Assisted; }

private:
    void Deal(std::optional<DealNumber> number);
    bool TouchesClearedCell(int column, int row) const;
    void ClearFirstBlock(int column, int row);
    void ClearLaterBlock(int column, int row);
    void CompleteIfLastBlock();
    PressOutcome Press(int column, int row);
    GameSummary Summary() const;

    GameView& view_;
    MusicPlayer& music_;
    GameLife& life_;
    std::unique_ptr<RandomSource> random_;

    // Board is indexed [column][row], both 0..11; 1..10 is the playing area.
    BoardArray Board{};
    std::int32_t ColorCount = 0;
    std::int32_t Score = 0;
    std::int32_t HiScore = 0;
    std::int32_t ClearedCount = 0;
    bool Playing = false;
    std::int32_t ChainLength = 0;
    std::int32_t ChainColor = 0;
    bool BgmOn = false;
    // The longest chain of the game in progress or the last one.
    std::int32_t LongestChain = 0;
    DealNumber Deal_ = 0;
    bool Assisted = false;
    DealtBoard Dealt{};
    std::vector<Cell> Presses;
    PressOutcome LastPress_;
};

} // namespace pelmora

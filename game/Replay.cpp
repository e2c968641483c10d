#include "Replay.h"

#include "GameCore.h"
#include "SilentPorts.h"

namespace pelmora {

namespace {

// Deals a given board: each block's value sits in the middle of its
// colour's share of [0, 1), which ColourOf maps back to that colour.
class BoardSource : public RandomSource {
public:
    BoardSource(const DealtBoard& board, int colours) : board_(board), colours_(colours) {}
    DealNumber Begin(std::optional<DealNumber>) override
    {
        next_ = 0;
        return 0;
    }
    double Next() override
    {
        const int column = next_ / rules::BoardSize, row = next_ % rules::BoardSize;
        ++next_;
        return (board_[std::size_t(column)][std::size_t(row)] + 0.5) / colours_;
    }

private:
    const DealtBoard& board_;
    int colours_;
    int next_ = 0;
};

} // namespace

std::optional<std::vector<PressOutcome>> PressesByTheRules(const Position& position)
{
    // Any colour count the board's colours fit in deals the same board.
    const int colours = IsValidColorCount(position.colours) ? position.colours : rules::MaxColours;
    SilentView view;
    SilentMusic music;
    SilentLife life;
    GameCore core(view, music, life, std::make_unique<BoardSource>(position.board, colours));
    StoredFields stored;
    stored.colorCount = colours;
    stored.bgmOn = false;
    core.RestoreStoredFields(stored);
    core.StartGame();
    if (core.GetDealtBoard() != position.board)
        return std::nullopt; // a colour the count cannot hold
    std::vector<PressOutcome> outcomes;
    outcomes.reserve(position.cleared.size());
    for (const Cell& cell : position.cleared) {
        outcomes.push_back(core.PressBlock(cell.column, cell.row));
        if (!outcomes.back().Cleared())
            return std::nullopt;
    }
    return outcomes;
}

std::optional<int> ScoreByTheRules(const Position& position)
{
    const auto outcomes = PressesByTheRules(position);
    if (!outcomes)
        return std::nullopt;
    return outcomes->empty() ? 0 : outcomes->back().score;
}

int ScoreOfPresses(const DealtBoard& board, const std::vector<Cell>& presses)
{
    return ScoreByTheRules({board, rules::MaxColours, presses}).value_or(-1);
}

} // namespace pelmora

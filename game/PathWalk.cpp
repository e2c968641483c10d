/*
 * Replays the path and the player's presses from one board, then compares the two lists cell by
 * cell.
 */
#include "PathWalk.h"

#include "Replay.h"

#include <algorithm>

namespace pelmora {

std::optional<PathWalk> PathWalk::Of(const Position& path, const std::vector<Cell>& played)
{
    auto pathPresses = PressesByTheRules(path);
    auto playedPresses = PressesByTheRules({path.board, path.colours, played});
    if (!pathPresses || !playedPresses)
        return std::nullopt;
    PathWalk walk;
    walk.board_ = path.board;
    walk.path_ = std::move(*pathPresses);
    walk.played_ = std::move(*playedPresses);
    // A game longer than a fully matched path of 3 presses leaves it at index 3.
    for (std::size_t i = 0; i < played.size(); ++i)
        if (i >= path.cleared.size() || !(played[i] == path.cleared[i])) {
            walk.leftAt_ = i;
            break;
        }
    return walk;
}

int PathWalk::ScoreBefore(std::size_t index) const
{
    // With 5 presses made, index 9 is cut to 5 and reads entry 4.
    const std::size_t made = std::min(index, played_.size());
    return made == 0 ? 0 : played_[made - 1].score;
}

} // namespace pelmora

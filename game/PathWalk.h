#pragma once

#include "Position.h"
#include "PressOutcome.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace pelmora {

// The best found path of a deal, walked through the rules a press at a
// time beside the game a player made on the same deal: what each press of
// either did (score and chain as they built), and the first press where
// the player's game left the path.
class PathWalk {
public:
    // Nothing when a press of either is not a clear by the rules: the
    // path shown is always one the rules play.
    static std::optional<PathWalk> Of(const Position& path, const std::vector<Cell>& played);

    const DealtBoard& Board() const { return board_; }
    // What the path's press at each index did, and the player's.
    const std::vector<PressOutcome>& Path() const { return path_; }
    const std::vector<PressOutcome>& Played() const { return played_; }
    // The index of the first of the player's presses that is not the
    // path's; nothing when the player's game followed the path as far as
    // it went.
    std::optional<std::size_t> LeftAt() const { return leftAt_; }
    // The player's score before the press at index (0 before the first;
    // past the game's end, its last score). Up to LeftAt the path's is
    // the same.
    int ScoreBefore(std::size_t index) const;

private:
    DealtBoard board_{};
    std::vector<PressOutcome> path_, played_;
    std::optional<std::size_t> leftAt_;
};

} // namespace pelmora

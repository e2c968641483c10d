#pragma once

#include "Position.h"
#include "PressOutcome.h"

#include <optional>
#include <vector>

namespace pelmora {

// A position played through the rules themselves, silently: the score its
// presses earn, or nothing when one of them is not a clear (off the board,
// cleared already, or not next to a cleared cell after the first). Every
// path a search finds is checked this way, so that the search's own fast
// board can never drift from the rules.
std::optional<int> ScoreByTheRules(const Position& position);

// The same, press by press: what each press did, or nothing when one of
// them is not a clear.
std::optional<std::vector<PressOutcome>> PressesByTheRules(const Position& position);

// The same for a board and presses: -1 when a press is not a clear.
int ScoreOfPresses(const DealtBoard& board, const std::vector<Cell>& presses);

} // namespace pelmora

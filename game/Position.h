#pragma once

#include "Deal.h"

#include <vector>

namespace pelmora {

// A cell as the rules number it: column and row, each 1..10.
struct Cell {
    int column = 0;
    int row = 0;
    bool operator==(const Cell&) const = default;
};

// A game as far as it has gone: the board as dealt and the presses that
// cleared a block, in their order. Deal and presses are a replay: the rules
// reach the same position from them every time.
struct Position {
    DealtBoard board{};
    int colours = 6;
    std::vector<Cell> cleared; // in the order cleared
};

} // namespace pelmora

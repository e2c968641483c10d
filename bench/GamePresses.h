#pragma once

#include "GameCore.h"

#include <utility>
#include <vector>

namespace pelmora::bench {

// Pixel positions that clear a whole game: a spiral-free walk down column 1,
// up column 2, and so on, each press touching the one before.
inline std::vector<std::pair<double, double>> WholeGamePresses()
{
    std::vector<std::pair<double, double>> out;
    for (int column = 1; column <= 10; ++column)
        for (int i = 0; i < 10; ++i) {
            const int row = column % 2 ? i + 1 : 10 - i;
            out.emplace_back((column - 1) * 30 + 15.0, (row - 1) * 30 + 15.0);
        }
    return out;
}

} // namespace pelmora::bench

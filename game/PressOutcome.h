#pragma once

#include "Position.h"

namespace pelmora {

// What one press on the board did, as the rules decided it: the screen and
// the words for a screen reader are made from this, never from comparing
// the state before and after.
struct PressOutcome {
    enum class Kind {
        Ignored, // no game in play, off the board, or a cleared cell
        Refused, // a block that touches no cleared cell
        Cleared, // the block went
    };
    Kind kind = Kind::Ignored;
    Cell cell;            // the cell pressed, when it was on the board
    int colour = -1;      // the block's colour, when there was a block
    int chainLength = 0;  // after the press (as it was, when nothing went)
    int points = 0;       // what the block scored
    int score = 0;        // after the press (likewise)
    int endedChain = 0;   // the length of a chain of two or more this press broke
    bool finished = false;   // the hundredth block
    bool newHiScore = false; // finished above the high score

    bool Cleared() const { return kind == Kind::Cleared; }
    bool operator==(const PressOutcome&) const = default;
};

} // namespace pelmora

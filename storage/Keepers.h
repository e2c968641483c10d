#pragma once

#include "Day.h"
#include "GameRecorder.h"
#include "StoredValues.h"

#include <memory>

namespace pelmora {

// What keeps the game between runs, and the clock its days are read from:
// made where the program starts and handed to the window, which only shows
// what they keep. They outlive the window, whose close saves through them.
struct Keepers {
    records::GameRecorder recorder; // the finished games
    StoredValues stored;            // the high score, the mode, the view
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
};

} // namespace pelmora

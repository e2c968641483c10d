#pragma once

#include "Day.h"
#include "GameRecorder.h"
#include "StoredValues.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace pelmora {

// What keeps the game between runs, and the clock its days are read from:
// made where the program starts and handed to the window, which only shows
// what they keep. They outlive the window, whose close saves through them.
struct Keepers {
    records::GameRecorder recorder; // the finished games
    StoredValues stored;            // the high score, the mode, the view
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();

    // Waits, at most bound for both together (they save side by side),
    // until every record and stored value handed over is saved.
    bool Flush(std::chrono::milliseconds bound)
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        const bool saved = stored.Flush(bound);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return recorder.Flush(std::max(left, std::chrono::milliseconds(0))) && saved;
    }
};

} // namespace pelmora

#pragma once

#include "Settings.h"

#include <chrono>
#include <memory>

namespace pelmora::settings {

// Saves the stored values on a thread of its own, so that the window never
// waits on a lock, a slow disk or a stalled fsync while the game is played.
// Saves run in order, and only the latest values still waiting are saved:
// a burst of changes costs one save.
class SaveQueue {
public:
    SaveQueue();
    // Waits at most CloseLockWait and a little more for what is queued;
    // a save still stuck after that (a disk that never answers) is left
    // to end with the program.
    ~SaveQueue();
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    // Queues these values to be saved, replacing any not yet begun.
    void Submit(const StoredFields& fields, const ViewOptions& view, std::chrono::milliseconds lockWait = PlayLockWait);

    // Waits until everything submitted so far is saved (or has failed, which
    // is reported), for at most bound. False when the bound ran out first.
    bool Flush(std::chrono::milliseconds bound);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace pelmora::settings

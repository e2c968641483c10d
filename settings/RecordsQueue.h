#pragma once

#include "Records.h"

#include <chrono>
#include <memory>

namespace pelmora::records {

// Adds changes to the records file on a thread of its own, in order, so
// that the window never waits on the records' lock or disk. Changes that
// arrive while a save runs are added together by the next one.
class RecordsQueue {
public:
    RecordsQueue();
    // Waits at most a few seconds for what is queued (see SaveQueue).
    ~RecordsQueue();
    RecordsQueue(const RecordsQueue&) = delete;
    RecordsQueue& operator=(const RecordsQueue&) = delete;

    void Submit(const Change& change);
    // Waits, at most bound, until every change submitted so far is saved
    // (or has failed). False when the bound ran out first.
    bool Flush(std::chrono::milliseconds bound);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace pelmora::records

/*
 * Submit collects changes in a shared batch, a detached worker swaps the batch out and saves it
 * without holding the lock, and Flush waits for the saved count to catch up. The worker shares
 * ownership of State, so it may outlive the queue object.
 */
#include "RecordsQueue.h"

#include "Settings.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pelmora::records {

struct RecordsQueue::State {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Change> pending;
    bool started = false;
    bool stopping = false;
    unsigned long long submitted = 0, done = 0;

    void Run()
    {
        std::unique_lock guard(lock);
        for (;;) {
            changed.wait(guard, [this] { return !pending.empty() || stopping; });
            // Stopping ends the loop only when nothing is pending, so changes still queued are
            // saved first.
            if (pending.empty())
                return;
            std::vector<Change> batch;
            batch.swap(pending);
            // Read under the same lock as the swap: if 3 were submitted and 2 more arrive during
            // Save, done becomes 3, not 5.
            const unsigned long long upTo = submitted;
            guard.unlock();
            Save(batch);
            guard.lock();
            done = upTo;
            changed.notify_all();
        }
    }
};

RecordsQueue::RecordsQueue() : state_(std::make_shared<State>()) {}

RecordsQueue::~RecordsQueue()
{
    Flush(settings::CloseLockWait + std::chrono::seconds(1));
    std::lock_guard guard(state_->lock);
    state_->stopping = true;
    state_->changed.notify_all();
}

void RecordsQueue::Submit(const Change& change)
{
    std::lock_guard guard(state_->lock);
    if (!state_->started) {
        // Started when first needed, holding the state too (see SaveQueue).
        std::thread([state = state_] { state->Run(); }).detach();
        state_->started = true;
    }
    state_->pending.push_back(change);
    ++state_->submitted;
    state_->changed.notify_all();
}

bool RecordsQueue::Flush(std::chrono::milliseconds bound)
{
    std::unique_lock guard(state_->lock);
    // Fixed on entry, so later submissions do not raise the target.
    const unsigned long long target = state_->submitted;
    return state_->changed.wait_for(guard, bound, [&] { return state_->done >= target; });
}

} // namespace pelmora::records

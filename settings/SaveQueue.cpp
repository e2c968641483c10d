#include "SaveQueue.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace pelmora::settings {

struct SaveQueue::State {
    struct Job {
        StoredFields fields;
        ViewOptions view;
        std::chrono::milliseconds lockWait{};
    };

    std::mutex lock;
    std::condition_variable changed;
    std::optional<Job> pending;
    bool started = false; // the thread, from the first Submit on
    bool saving = false;
    bool stopping = false;
    // Submissions so far, and how many of them are on disk (or failed).
    unsigned long long submitted = 0, done = 0;

    void Run()
    {
        std::unique_lock guard(lock);
        for (;;) {
            changed.wait(guard, [this] { return pending || stopping; });
            if (!pending)
                return;
            const Job job = *pending;
            const unsigned long long upTo = submitted;
            pending.reset();
            saving = true;
            guard.unlock();
            SaveSettings(job.fields, job.lockWait, job.view);
            guard.lock();
            saving = false;
            done = upTo;
            changed.notify_all();
        }
    }
};

SaveQueue::SaveQueue() : state_(std::make_shared<State>()) {}

SaveQueue::~SaveQueue()
{
    Flush(CloseLockWait + std::chrono::seconds(1));
    std::lock_guard guard(state_->lock);
    state_->stopping = true;
    state_->changed.notify_all();
}

void SaveQueue::Submit(const StoredFields& fields, const ViewOptions& view, std::chrono::milliseconds lockWait)
{
    std::lock_guard guard(state_->lock);
    if (!state_->started) {
        // Started when first needed: a run that changes nothing never has
        // it. It holds the state too, so that one left to finish a stuck
        // save after the queue is gone still has it.
        std::thread([state = state_] { state->Run(); }).detach();
        state_->started = true;
    }
    state_->pending = State::Job{fields, view, lockWait};
    ++state_->submitted;
    state_->changed.notify_all();
}

bool SaveQueue::Flush(std::chrono::milliseconds bound)
{
    std::unique_lock guard(state_->lock);
    const unsigned long long target = state_->submitted;
    return state_->changed.wait_for(guard, bound, [&] { return state_->done >= target; });
}

} // namespace pelmora::settings

#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace pelmora::storage {

// What a writer does with jobs that wait while a save runs.
enum class Waiting {
    LatestWins,   // only the newest is saved: a burst of changes costs one save
    EveryInOrder, // all are saved together by the next save, in order
};

// Saves on a thread of its own, so that the window never waits on a lock, a
// slow disk or a stalled fsync while the game is played. The thread starts
// with the first job (a run that changes nothing never has one) and holds
// the writer's state too, so that a save still stuck after the writer is
// gone (a disk that never answers) ends with the program.
template <typename Job>
class BackgroundWriter {
public:
    // save gets the jobs to save, oldest first: one under LatestWins. It may
    // hand back a follow-up, which runs once its jobs count as saved (a
    // check that can wait), before the next save; it is given a question to
    // ask as it waits, true once newer jobs wait, when it should stop. The
    // writer's end waits at most closeBound for what is queued.
    using FollowUp = std::function<void(const std::function<bool()>& newerWaiting)>;
    BackgroundWriter(Waiting waiting, std::chrono::milliseconds closeBound,
                     std::function<FollowUp(const std::vector<Job>&)> save)
        : closeBound_(closeBound), state_(std::make_shared<State>(waiting, std::move(save)))
    {
    }
    ~BackgroundWriter()
    {
        Flush(closeBound_);
        std::lock_guard guard(state_->lock);
        state_->stopping = true;
        state_->changed.notify_all();
    }
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void Submit(Job job)
    {
        std::lock_guard guard(state_->lock);
        if (!state_->started) {
            std::thread([state = state_] { state->Run(); }).detach();
            state_->started = true;
        }
        if (state_->waiting == Waiting::LatestWins)
            state_->pending.clear();
        state_->pending.push_back(std::move(job));
        ++state_->submitted;
        state_->changed.notify_all();
    }

    // Waits until everything submitted so far is saved (or has failed), for
    // at most bound. False when the bound ran out first.
    bool Flush(std::chrono::milliseconds bound) { return FlushState(*state_, bound); }

    // Flush for another thread, which may outlive the writer: it waits for
    // what was submitted when it is called.
    std::function<bool(std::chrono::milliseconds)> Flusher() const
    {
        return [state = state_](std::chrono::milliseconds bound) { return FlushState(*state, bound); };
    }

private:
    struct State {
        State(Waiting w, std::function<FollowUp(const std::vector<Job>&)> s) : waiting(w), save(std::move(s)) {}

        const Waiting waiting;
        const std::function<FollowUp(const std::vector<Job>&)> save;
        std::mutex lock;
        std::condition_variable changed;
        std::vector<Job> pending;
        bool started = false;
        bool stopping = false;
        // Jobs submitted so far, and how many of them are saved (or failed).
        unsigned long long submitted = 0, done = 0;

        void Run()
        {
            std::unique_lock guard(lock);
            for (;;) {
                changed.wait(guard, [this] { return !pending.empty() || stopping; });
                if (pending.empty())
                    return;
                std::vector<Job> batch;
                batch.swap(pending);
                const unsigned long long upTo = submitted;
                guard.unlock();
                const FollowUp then = save(batch);
                guard.lock();
                done = upTo;
                changed.notify_all();
                if (then) {
                    guard.unlock();
                    then([this] {
                        std::lock_guard check(lock);
                        return !pending.empty() || stopping;
                    });
                    guard.lock();
                }
            }
        }
    };

    static bool FlushState(State& state, std::chrono::milliseconds bound)
    {
        std::unique_lock guard(state.lock);
        const unsigned long long target = state.submitted;
        return state.changed.wait_for(guard, bound, [&] { return state.done >= target; });
    }

    const std::chrono::milliseconds closeBound_;
    std::shared_ptr<State> state_;
};

} // namespace pelmora::storage

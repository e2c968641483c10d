#include "AudioOutput.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace pelmora {

struct AudioOutput::State {
    AudioOutput::Start start;
    AudioOutput::Stop stop;
    AudioOutput::Retries policy;

    mutable std::mutex lock;
    std::condition_variable changed;
    bool wanted = false;
    bool attempt = false; // a start is asked for and not yet tried
    bool quit = false;
    bool finished = false;
    void* output = nullptr;
    bool lost = false;     // the output said it can no longer play
    unsigned outputId = 0; // which output a loss belongs to
    bool failed = false;   // the retries ran out
    std::chrono::steady_clock::time_point failedAt;
    int retries = 0;       // since the last output that played
    bool retrying = false; // the attempt due is one of the retries
    std::optional<std::chrono::steady_clock::time_point> retryAt;
    std::thread thread;

    bool HeldOff() const { return failed && std::chrono::steady_clock::now() - failedAt < policy.holdOff; }

    // After a failed start or a lost output: the next try, or none.
    void ScheduleRetry()
    {
        if (!wanted || quit || retries >= policy.most) {
            retryAt.reset();
            failed = true;
            failedAt = std::chrono::steady_clock::now();
            return;
        }
        const auto delay = retries == 0 ? policy.first : retries == 1 ? policy.second : policy.then;
        retryAt = std::chrono::steady_clock::now() + delay;
        ++retries;
    }

    // The output's thread: it waits for a change while there is nothing to
    // do, and on a clock only while a retry is due, so it costs nothing while
    // the music neither starts, stops nor waits for its sound server.
    static void Run(std::shared_ptr<State> s)
    {
        std::unique_lock guard(s->lock);
        for (;;) {
            const auto ready = [&] {
                return (s->output && (!s->wanted || s->quit || s->lost)) || (!s->output && s->attempt && !s->quit)
                    || (s->quit && !s->output);
            };
            if (s->retryAt && s->wanted && !s->output && !s->quit) {
                const auto due = *s->retryAt;
                if (!s->changed.wait_until(guard, due, ready)) {
                    // Still due only if nothing cancelled it meanwhile.
                    if (s->retryAt == due && s->wanted && !s->output && !s->quit) {
                        s->retryAt.reset();
                        s->attempt = true;
                        s->retrying = true;
                    }
                    continue;
                }
            } else {
                s->changed.wait(guard, ready);
            }
            if (s->output && (!s->wanted || s->quit || s->lost)) {
                const bool lost = s->lost;
                void* output = std::exchange(s->output, nullptr);
                s->lost = false;
                guard.unlock();
                s->stop(output);
                guard.lock();
                if (lost)
                    s->ScheduleRetry();
            } else if (!s->output && s->attempt && !s->quit) {
                s->attempt = false;
                s->retryAt.reset();
                s->lost = false;
                const bool retry = std::exchange(s->retrying, false);
                const unsigned id = ++s->outputId;
                guard.unlock();
                void* output = s->start([weak = std::weak_ptr<State>(s), id] {
                    // Also when it comes before start has returned.
                    if (auto state = weak.lock()) {
                        std::lock_guard locked(state->lock);
                        if (state->outputId == id) {
                            state->lost = true;
                            state->changed.notify_all();
                        }
                    }
                }, retry);
                guard.lock();
                s->output = output;
                if (!output) {
                    s->ScheduleRetry();
                } else if (!s->lost) {
                    s->retries = 0;
                    s->failed = false;
                }
            } else {
                break;
            }
        }
        s->finished = true;
        s->changed.notify_all();
    }
};

AudioOutput::AudioOutput(Start start, Stop stop, Retries retries) : state_(std::make_shared<State>())
{
    state_->start = std::move(start);
    state_->stop = std::move(stop);
    state_->policy = retries;
    state_->thread = std::thread(&State::Run, state_);
}

AudioOutput::~AudioOutput() { Shutdown(CloseWait); }

void AudioOutput::Want(bool on)
{
    std::lock_guard guard(state_->lock);
    state_->wanted = on;
    state_->attempt = on && !state_->output && !state_->HeldOff();
    if (state_->attempt || !on) {
        state_->retries = 0;
        state_->retryAt.reset();
    }
    state_->changed.notify_all();
}

void AudioOutput::RetryNow()
{
    std::lock_guard guard(state_->lock);
    state_->failed = false;
    state_->retries = 0;
}

bool AudioOutput::Running() const
{
    std::lock_guard guard(state_->lock);
    return state_->output != nullptr;
}

bool AudioOutput::Shutdown(std::chrono::milliseconds bound)
{
    std::unique_lock guard(state_->lock);
    if (!state_->thread.joinable())
        return state_->finished;
    state_->wanted = false;
    state_->quit = true;
    state_->changed.notify_all();
    const bool ended = state_->changed.wait_for(guard, bound, [&] { return state_->finished; });
    std::thread thread = std::move(state_->thread);
    guard.unlock();
    if (ended)
        thread.join();
    else
        thread.detach(); // it holds its own reference to the state
    return ended;
}

} // namespace pelmora

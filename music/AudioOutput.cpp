#include "AudioOutput.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace pelmora {

struct AudioOutput::State {
    AudioOutput::Start start;
    AudioOutput::Stop stop;

    mutable std::mutex lock;
    std::condition_variable changed;
    bool wanted = false;
    bool attempt = false; // a start is asked for and not yet tried
    bool quit = false;
    bool finished = false;
    void* output = nullptr;
    bool failed = false;
    std::chrono::steady_clock::time_point failedAt;
    std::thread thread;

    bool HeldOff() const { return failed && std::chrono::steady_clock::now() - failedAt < RetryHoldOff; }

    // The output's thread: it only ever waits for a change while there is
    // nothing to do, so it costs nothing while the music neither starts
    // nor stops.
    static void Run(std::shared_ptr<State> s)
    {
        std::unique_lock guard(s->lock);
        for (;;) {
            s->changed.wait(guard, [&] {
                return (s->output && (!s->wanted || s->quit)) || (!s->output && s->attempt && !s->quit)
                    || (s->quit && !s->output);
            });
            if (s->output && (!s->wanted || s->quit)) {
                void* output = std::exchange(s->output, nullptr);
                guard.unlock();
                s->stop(output);
                guard.lock();
            } else if (!s->output && s->attempt && !s->quit) {
                s->attempt = false;
                guard.unlock();
                void* output = s->start();
                guard.lock();
                s->output = output;
                if (!output) {
                    s->failed = true;
                    s->failedAt = std::chrono::steady_clock::now();
                }
            } else {
                break;
            }
        }
        s->finished = true;
        s->changed.notify_all();
    }
};

AudioOutput::AudioOutput(Start start, Stop stop) : state_(std::make_shared<State>())
{
    state_->start = std::move(start);
    state_->stop = std::move(stop);
    state_->thread = std::thread(&State::Run, state_);
}

AudioOutput::~AudioOutput() { Shutdown(CloseWait); }

void AudioOutput::Want(bool on)
{
    std::lock_guard guard(state_->lock);
    state_->wanted = on;
    state_->attempt = on && !state_->output && !state_->HeldOff();
    state_->changed.notify_all();
}

void AudioOutput::RetryNow()
{
    std::lock_guard guard(state_->lock);
    state_->failed = false;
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

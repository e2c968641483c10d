#pragma once

// A saver that stalls, for the tests of two copies saving at once.

#include "SafeFile.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace pelmora::testing {

// Another copy of the game whose save stalls between its last check and its
// rename (a slow disk, a stopped process), holding the lock all the while:
// the constructor starts it on a thread of its own and returns once it holds
// the lock and stalls; the destructor waits for it to finish.
class StalledSaver {
public:
    StalledSaver(std::function<void()> save, std::chrono::milliseconds stall) : state_(std::make_shared<State>())
    {
        state_->stall = stall;
        // The hook holds the state it reads: a save on another thread that
        // took the hook just before it was cleared still finds it there.
        storage::safefile::SetBeforeRenameHook([state = state_] {
            if (std::this_thread::get_id() != state->id)
                return;
            if (!state->stalled.exchange(true))
                state->inHook.set_value();
            std::this_thread::sleep_for(state->stall);
        });
        thread_ = std::thread([state = state_, save = std::move(save)] {
            state->id = std::this_thread::get_id();
            state->started.set_value();
            save();
        });
        state_->started.get_future().wait();
        state_->inHook.get_future().wait();
    }
    ~StalledSaver()
    {
        thread_.join();
        storage::safefile::SetBeforeRenameHook(nullptr);
    }

private:
    struct State {
        std::chrono::milliseconds stall{};
        std::atomic<std::thread::id> id{};
        std::atomic<bool> stalled{false};
        std::promise<void> started, inHook;
    };
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace pelmora::testing

#pragma once

// A saver that stalls, for the tests of two copies saving at once.

#include "SafeFile.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace pelmora::testing {

// Another copy of the game whose save stalls between its last check and its
// rename (a slow disk, a stopped process), holding the lock all the while:
// the constructor starts it on a thread of its own and returns once it holds
// the lock and stalls; the destructor waits for it to finish.
class StalledSaver {
public:
    StalledSaver(std::function<void()> save, std::chrono::milliseconds stall) : stall_(stall)
    {
        storage::safefile::SetBeforeRenameHook([this] {
            if (std::this_thread::get_id() != id_)
                return;
            if (!stalled_.exchange(true))
                inHook_.set_value();
            std::this_thread::sleep_for(stall_);
        });
        thread_ = std::thread([this, save = std::move(save)] {
            id_ = std::this_thread::get_id();
            started_.set_value();
            save();
        });
        started_.get_future().wait();
        inHook_.get_future().wait();
    }
    ~StalledSaver()
    {
        thread_.join();
        storage::safefile::SetBeforeRenameHook(nullptr);
    }
private:
    std::chrono::milliseconds stall_;
    std::atomic<std::thread::id> id_{};
    std::atomic<bool> stalled_{false};
    std::promise<void> started_, inHook_;
    std::thread thread_;
};


} // namespace pelmora::testing

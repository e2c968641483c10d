#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace pelmora {

// Hands work from other threads to a window's own thread. A background job
// outlives the window at times (a read stuck on a slow disk): once the relay
// is gone, what such a job posts is dropped instead of reaching a window
// that no longer exists. The work itself (a search's result with it) goes
// through a queue of the relay's own, under its own lock, and is run and
// let go on the window's thread; Qt's event only says that there is some.
class ThreadRelay {
public:
    using Post = std::function<void(std::function<void()> work)>;

    explicit ThreadRelay(QObject* target) : shared_(std::make_shared<Shared>(target)) {}
    ~ThreadRelay()
    {
        std::lock_guard guard(shared_->lock);
        shared_->target = nullptr;
    }
    ThreadRelay(const ThreadRelay&) = delete;
    ThreadRelay& operator=(const ThreadRelay&) = delete;

    // Callable from any thread: runs work on the target's thread, later.
    Post Poster() const
    {
        return [shared = shared_](std::function<void()> work) {
            // Held while posting, so the target cannot go away meanwhile;
            // Qt drops events still queued for an object that is deleted.
            std::lock_guard guard(shared->lock);
            if (!shared->target)
                return;
            shared->queue.push_back(std::move(work));
            if (shared->queue.size() == 1)
                QMetaObject::invokeMethod(shared->target, [shared] { Run(*shared); }, Qt::QueuedConnection);
        };
    }

private:
    struct Shared {
        explicit Shared(QObject* t) : target(t) {}
        std::mutex lock;
        QObject* target;
        std::deque<std::function<void()>> queue;
    };
    // On the target's thread: everything posted so far, in order.
    static void Run(Shared& shared)
    {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard guard(shared.lock);
            work.swap(shared.queue);
        }
        for (auto& job : work)
            job();
    }
    std::shared_ptr<Shared> shared_;
};

} // namespace pelmora

#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace pelmora {

// Hands work from other threads to a window's own thread. A background job
// outlives the window at times (a read stuck on a slow disk): once the relay
// is gone, what such a job posts is dropped instead of reaching a window
// that no longer exists.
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
            if (shared->target)
                QMetaObject::invokeMethod(shared->target, std::move(work), Qt::QueuedConnection);
        };
    }

private:
    struct Shared {
        explicit Shared(QObject* t) : target(t) {}
        std::mutex lock;
        QObject* target;
    };
    std::shared_ptr<Shared> shared_;
};

} // namespace pelmora

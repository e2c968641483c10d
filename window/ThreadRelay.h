#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace pelmora {

// Wakes the relay on its target's thread: a named slot, so that all that
// crosses threads on Qt's side is Qt's own event; the work itself crosses
// under the relay's lock, where a thread checker sees it handed over.
class RelayWakeUp : public QObject {
    Q_OBJECT

public:
    RelayWakeUp(std::function<void()> run, QObject* target) : QObject(target), run_(std::move(run)) {}

public slots:
    void Run() { run_(); }

private:
    std::function<void()> run_;
};

// Hands work from other threads to a window's own thread. A background job
// outlives the window at times (a read stuck on a slow disk): once the relay
// is gone, what such a job posts is dropped instead of reaching a window
// that no longer exists. The work itself (a search's result with it) goes
// through a queue of the relay's own, under its own lock, and is run and
// let go on the window's thread; Qt's event only says that there is some.
class ThreadRelay {
public:
    using Post = std::function<void(std::function<void()> work)>;

    // The relay goes before its target (a member of it, or declared after
    // it): what it posts then goes nowhere.
    explicit ThreadRelay(QObject* target) : shared_(std::make_shared<Shared>())
    {
        shared_->wake = new RelayWakeUp(
            [weak = std::weak_ptr<Shared>(shared_)] {
                if (const auto shared = weak.lock())
                    Run(*shared);
            },
            target);
        own_ = shared_->wake;
    }
    ~ThreadRelay()
    {
        RelayWakeUp* wake;
        {
            std::lock_guard guard(shared_->lock);
            wake = std::exchange(shared_->wake, nullptr);
        }
        if (own_ == wake)
            delete wake; // and with it any wake-up still queued for it
    }
    ThreadRelay(const ThreadRelay&) = delete;
    ThreadRelay& operator=(const ThreadRelay&) = delete;

    // Callable from any thread: runs work on the target's thread, later.
    Post Poster() const
    {
        return [shared = shared_](std::function<void()> work) {
            // Held while posting, so the target cannot go away meanwhile.
            std::lock_guard guard(shared->lock);
            if (!shared->wake)
                return;
            shared->queue.push_back(std::move(work));
            if (shared->queue.size() == 1)
                QMetaObject::invokeMethod(shared->wake, "Run", Qt::QueuedConnection);
        };
    }

private:
    struct Shared {
        std::mutex lock;
        RelayWakeUp* wake = nullptr;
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
    QPointer<RelayWakeUp> own_; // null once its target took it along
};

} // namespace pelmora

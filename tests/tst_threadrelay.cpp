// Work handed from other threads to the window's: all of it, in each
// thread's order, run and let go on the window's thread, and none once the
// relay has gone.

#include "ThreadRelay.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace pelmora;

// Notes the thread it is let go on. (Not in an anonymous namespace: the
// test class, which has linkage, captures it.)
struct Witness {
    std::atomic<std::thread::id>* freedOn;
    ~Witness() { freedOn->store(std::this_thread::get_id()); }
};

class ThreadRelayTest : public QObject {
    Q_OBJECT

private slots:
    void everyJobRunsOnTheTargetsThreadInOrder()
    {
        QObject target;
        ThreadRelay relay(&target);
        constexpr int Threads = 4, Jobs = 300;
        std::vector<std::vector<int>> ran(Threads);
        std::atomic<int> wrongThread{0};
        std::atomic<std::thread::id> freedOn;
        const std::thread::id mine = std::this_thread::get_id();
        std::vector<std::thread> producers;
        for (int t = 0; t < Threads; ++t)
            producers.emplace_back([&, t, post = relay.Poster()] {
                for (int j = 0; j < Jobs; ++j) {
                    auto witness = std::make_shared<Witness>(Witness{&freedOn});
                    post([&, t, j, witness = std::move(witness)] {
                        wrongThread += std::this_thread::get_id() != mine;
                        ran[std::size_t(t)].push_back(j);
                    });
                }
            });
        for (auto& p : producers)
            p.join();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const auto& r : ran)
                    if (int(r.size()) != Jobs)
                        return false;
                return true;
            }(),
            60000);
        QCOMPARE(wrongThread.load(), 0);
        for (const auto& r : ran)
            for (int j = 0; j < Jobs; ++j)
                QCOMPARE(r[std::size_t(j)], j);
        QCOMPARE(freedOn.load(), mine);
    }

    void nothingRunsOnceTheRelayHasGone()
    {
        int ran = 0;
        ThreadRelay::Post post;
        {
            QObject target;
            ThreadRelay relay(&target);
            post = relay.Poster();
            post([&] { ++ran; }); // queued, then the target goes
        }
        std::thread([&] { post([&] { ++ran; }); }).join();
        QCoreApplication::processEvents();
        QCOMPARE(ran, 0);
    }
};

QTEST_GUILESS_MAIN(ThreadRelayTest)
#include "tst_threadrelay.moc"

// The audio output's own thread, at its ports: outputs that fail, that take
// for ever to start or to stop, and the hold-off between automatic retries.
// The window's side must never wait for any of it.

#include "AudioOutput.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace pelmora;

namespace {

// A sound server the test controls: it can refuse, or hang until let go.
struct FakeServer {
    std::mutex lock;
    std::condition_variable changed;
    bool refuse = false;
    bool hang = false; // start and stop wait until hang is cleared
    int starts = 0, stops = 0;
    bool inside = false; // a start or stop is waiting on the server now
    int output = 42;     // what a successful start hands out

    void Wait(std::unique_lock<std::mutex>& guard)
    {
        inside = true;
        changed.notify_all();
        changed.wait(guard, [&] { return !hang; });
        inside = false;
    }
    void* Start()
    {
        std::unique_lock guard(lock);
        ++starts;
        Wait(guard);
        changed.notify_all();
        return refuse ? nullptr : &output;
    }
    void Stop(void* made)
    {
        std::unique_lock guard(lock);
        if (made == &output)
            ++stops;
        Wait(guard);
        changed.notify_all();
    }
    void LetGo()
    {
        std::lock_guard guard(lock);
        hang = false;
        changed.notify_all();
    }
    // Waits (bounded) until pred holds.
    template <typename P> bool Until(P pred)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(5), pred);
    }
    int Starts()
    {
        std::lock_guard guard(lock);
        return starts;
    }
};

std::unique_ptr<AudioOutput> OutputOn(const std::shared_ptr<FakeServer>& server)
{
    return std::make_unique<AudioOutput>([server] { return server->Start(); },
                                         [server](void* made) { server->Stop(made); });
}

} // namespace

class AudioOutputTest : public QObject {
    Q_OBJECT

private slots:
    void startsAndStopsOnItsOwnThread();
    void aHangingServerHoldsUpNothing();
    void aFailedStartIsHeldOffUntilThePlayerAsks();
};

void AudioOutputTest::startsAndStopsOnItsOwnThread()
{
    auto server = std::make_shared<FakeServer>();
    auto output = OutputOn(server);
    QVERIFY(!output->Running());
    output->Want(true);
    QTRY_VERIFY(output->Running());
    output->Want(true); // already running: no second start
    output->Want(false);
    QTRY_VERIFY(!output->Running());
    QVERIFY(server->Until([&] { return server->stops == 1; }));
    QCOMPARE(server->Starts(), 1);
    QVERIFY(output->Shutdown(std::chrono::milliseconds(1000)));
}

void AudioOutputTest::aHangingServerHoldsUpNothing()
{
    auto server = std::make_shared<FakeServer>();
    server->hang = true;
    auto output = OutputOn(server);
    // Each call returns while the server is stuck inside the start.
    output->Want(true);
    QVERIFY(server->Until([&] { return server->inside; }));
    output->Want(false);
    output->Want(true);
    QVERIFY(!output->Running());
    // The close waits no longer than its bound, and gives up on the thread.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!output->Shutdown(std::chrono::milliseconds(100)));
    QVERIFY(clock.elapsed() < 1000);
    output.reset();
    // When the server comes back, the output it made late is stopped, by
    // the thread that was left behind: nothing keeps playing.
    server->LetGo();
    QVERIFY(server->Until([&] { return server->stops == 1; }));
    QCOMPARE(server->starts, 1);
}

void AudioOutputTest::aFailedStartIsHeldOffUntilThePlayerAsks()
{
    auto server = std::make_shared<FakeServer>();
    server->refuse = true;
    auto output = OutputOn(server);
    output->Want(true);
    QVERIFY(server->Until([&] { return server->starts == 1 && !server->inside; }));
    QTest::qWait(50);
    // A new game a moment later: held off, no new attempt.
    output->Want(false);
    output->Want(true);
    QTest::qWait(200);
    QCOMPARE(server->Starts(), 1);
    // The server is back and the player switches the music on: at once.
    {
        std::lock_guard guard(server->lock);
        server->refuse = false;
    }
    output->RetryNow();
    output->Want(true);
    QTRY_VERIFY_WITH_TIMEOUT(output->Running(), 2000);
    QCOMPARE(server->Starts(), 2);
}

QTEST_GUILESS_MAIN(AudioOutputTest)
#include "tst_audio_output.moc"

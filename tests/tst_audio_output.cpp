// The audio output's own thread, at its ports: outputs that fail, that take
// for ever to start or to stop, and the hold-off between automatic retries.
// The window's side must never wait for any of it.

#include "AudioOutput.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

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
    AudioOutput::Lost lost; // what the last start was told to call
    std::vector<bool> retries; // of each start, whether it was a retry

    void Wait(std::unique_lock<std::mutex>& guard)
    {
        inside = true;
        changed.notify_all();
        changed.wait(guard, [&] { return !hang; });
        inside = false;
    }
    void* Start(AudioOutput::Lost lostCall, bool retry)
    {
        std::unique_lock guard(lock);
        ++starts;
        retries.push_back(retry);
        lost = std::move(lostCall);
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
    void Refuse(bool refusing)
    {
        std::lock_guard guard(lock);
        refuse = refusing;
    }
    // The server goes away under a running output.
    void Drop()
    {
        AudioOutput::Lost call;
        {
            std::lock_guard guard(lock);
            call = lost;
        }
        call();
    }
};

// Quick retries, for tests: 50 ms apart, five of them, then held off for
// the minute a real output waits.
constexpr AudioOutput::Retries QuickRetries{std::chrono::milliseconds(50), std::chrono::milliseconds(50),
                                            std::chrono::milliseconds(50), 5, std::chrono::milliseconds(60'000)};

std::unique_ptr<AudioOutput> OutputOn(const std::shared_ptr<FakeServer>& server,
                                      AudioOutput::Retries retries = {})
{
    return std::make_unique<AudioOutput>([server](AudioOutput::Lost lost, bool retry) { return server->Start(std::move(lost), retry); },
                                         [server](void* made) { server->Stop(made); }, retries);
}

} // namespace

class AudioOutputTest : public QObject {
    Q_OBJECT

private slots:
    void startsAndStopsOnItsOwnThread();
    void aHangingServerHoldsUpNothing();
    void aFailedStartIsHeldOffUntilThePlayerAsks();
    void aServerThatComesBackIsFoundByItself();
    void aLostOutputIsReplacedByItself();
    void noRetriesWhileNoOutputIsWanted();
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
    auto output = OutputOn(server, QuickRetries);
    output->Want(true);
    // The first start and its five retries fail; then nothing more.
    QVERIFY(server->Until([&] { return server->starts == 6 && !server->inside; }));
    QTest::qWait(300);
    QCOMPARE(server->Starts(), 6);
    // A new game a moment later: held off, no new attempt.
    output->Want(false);
    output->Want(true);
    QTest::qWait(200);
    QCOMPARE(server->Starts(), 6);
    // The server is back and the player switches the music on: at once.
    server->Refuse(false);
    output->RetryNow();
    output->Want(true);
    QTRY_VERIFY_WITH_TIMEOUT(output->Running(), 2000);
    QCOMPARE(server->Starts(), 7);
}

void AudioOutputTest::aServerThatComesBackIsFoundByItself()
{
    // No server when the music is first wanted; it appears a moment later
    // and the next retry finds it, with no step of the player's. The real
    // delays: the first retry half a second after the failure.
    auto server = std::make_shared<FakeServer>();
    server->refuse = true;
    auto output = OutputOn(server);
    output->Want(true);
    QVERIFY(server->Until([&] { return server->starts == 1 && !server->inside; }));
    server->Refuse(false);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(output->Running(), 3000);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server->Starts(), 2);
    // The first start was asked for; the second was the output's own retry
    // (which tries the sound server only).
    std::lock_guard guard(server->lock);
    QCOMPARE(server->retries, (std::vector<bool>{false, true}));
}

void AudioOutputTest::aLostOutputIsReplacedByItself()
{
    auto server = std::make_shared<FakeServer>();
    auto output = OutputOn(server, QuickRetries);
    output->Want(true);
    QTRY_VERIFY(output->Running());
    // The server goes away: the dead output is stopped, and while the server
    // is away the retries fail quietly; once it is back, a new output plays.
    server->Refuse(true);
    server->Drop();
    QVERIFY(server->Until([&] { return server->stops == 1 && server->starts >= 2; }));
    QTRY_VERIFY(!output->Running());
    server->Refuse(false);
    QTRY_VERIFY_WITH_TIMEOUT(output->Running(), 2000);
    // A loss reported for an output already replaced changes nothing.
    const int starts = server->Starts();
    output->Want(false);
    QTRY_VERIFY(!output->Running());
    QTest::qWait(200);
    QCOMPARE(server->Starts(), starts);
}

void AudioOutputTest::noRetriesWhileNoOutputIsWanted()
{
    auto server = std::make_shared<FakeServer>();
    server->refuse = true;
    auto output = OutputOn(server, QuickRetries);
    output->Want(true);
    QVERIFY(server->Until([&] { return server->starts == 1 && !server->inside; }));
    output->Want(false); // the game ended, or the music was switched off
    QTest::qWait(400);   // eight retry delays
    QCOMPARE(server->Starts(), 1);
}

QTEST_GUILESS_MAIN(AudioOutputTest)
#include "tst_audio_output.moc"

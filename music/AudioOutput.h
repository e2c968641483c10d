#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace pelmora {

// How the audio output tries again. While output is wanted, a failed start
// or a lost output is tried again by itself: after 0.5 s, then every second
// for a minute, so that a sound server that restarts is heard again within
// about a second of its return (a try while it is away is one refused
// connection). Nothing waits on a clock while no output is wanted.
// Once the retries have run out, automatic starts (a new game) are held off
// for a minute, so that every new game does not repeat the same complaints;
// a start the player asks for (RetryNow) is tried at once.
struct AudioRetries {
    std::chrono::milliseconds first{500}, second{1000}, then{1000};
    int most = 60;
    std::chrono::milliseconds holdOff{60'000};
};

// The live audio output, started and stopped on a thread of its own: opening
// a sound server can hang for as long as the server does (a stopped
// PulseAudio), and closing an output waits for its audio thread. Neither may
// hold up the window, so the window only says what it wants, at once, and
// this thread brings the output there when it can.
class AudioOutput {
public:
    // start makes an output and returns it, or null when none can be had;
    // the output calls lost, from any thread, when it can no longer play
    // (the sound server went away); retry says the start is one of the
    // output's own retries, not one asked for. stop ends one. Both run on
    // the output's thread only, and may block. Whatever they use must stay
    // valid for as long as that thread runs, which can be after this object
    // is gone (see Shutdown).
    using Lost = std::function<void()>;
    using Start = std::function<void*(Lost lost, bool retry)>;
    using Stop = std::function<void(void*)>;

    using Retries = AudioRetries;

    AudioOutput(Start start, Stop stop, Retries retries = {});
    ~AudioOutput(); // Shutdown(CloseWait)
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Never blocks.
    void Want(bool on);
    // The player asked for sound: the next Want(true) tries even within the
    // hold-off.
    void RetryNow();
    // An output exists and renders.
    bool Running() const;

    // The longest a close waits for the sound server.
    static constexpr std::chrono::milliseconds CloseWait{1000};

    // Asks for no output and waits up to bound for the thread to end it.
    // True when it did; false when the sound server holds it up, in which
    // case the thread is left to finish on its own (and to stop any output
    // it still makes) while the program goes on without it.
    bool Shutdown(std::chrono::milliseconds bound);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace pelmora

#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace pelmora {

// The live audio output, started and stopped on a thread of its own: opening
// a sound server can hang for as long as the server does (a stopped
// PulseAudio), and closing an output waits for its audio thread. Neither may
// hold up the window, so the window only says what it wants, at once, and
// this thread brings the output there when it can.
class AudioOutput {
public:
    // start makes an output and returns it, or null when none can be had;
    // stop ends one. Both run on the output's thread only, and may block.
    // Whatever they use must stay valid for as long as that thread runs,
    // which can be after this object is gone (see Shutdown).
    using Start = std::function<void*()>;
    using Stop = std::function<void(void*)>;

    // After a failed start, automatic starts are held off this long, so
    // that every new game does not repeat the same complaints; a start the
    // player asks for (RetryNow) is tried at once.
    static constexpr std::chrono::seconds RetryHoldOff{60};

    AudioOutput(Start start, Stop stop);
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

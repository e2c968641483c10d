#pragma once

// The decoder behind StreamMediaInterface, shared between the window's
// thread and the audio output's: private to the music library.

#include "FlacApi.h"
#include "StreamMediaInterface.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pelmora {

struct StreamMediaInterface::Engine {
    // Declared first, so it goes last: libFLAC stays loaded until the
    // decoder below is gone.
    std::shared_ptr<const flac::Api> api;

    std::mutex lock;
    FLAC__StreamDecoder* decoder = nullptr;

    // What the stream's header says.
    unsigned rate = 0, channels = 0, bits = 0;
    FLAC__uint64 totalFrames = 0;
    std::string sourceDigest;

    // Decoded and not yet played: interleaved stereo at full volume.
    std::vector<float> pending;
    std::size_t played = 0;

    bool rewind = false;  // go back to the beginning before the next sample
    bool wrapped = false; // went on from the beginning by itself since the end was reported
    bool loop = false;    // a play with a notification: the piece goes round
    std::atomic<bool> failed{false}; // the stream broke while playing: silent from now on
    FLAC__uint64 framesThisPass = 0;  // decoded since the beginning; a short pass is a cut file
    // Where the end is reported; null once the device is closed.
    QObject* notify = nullptr;

    std::atomic<float> gain{1.0f};
    std::atomic<int> generation{0};
    std::atomic<bool> endSeen{false};
    std::atomic<bool> muted{true};

    explicit Engine(std::shared_ptr<const flac::Api> flac) : api(std::move(flac)) {}
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The decoder on the stream at path, its header read; null when the
    // file or libFLAC cannot be had, or the stream is not one we play.
    static std::shared_ptr<Engine> Open(const std::string& path);

    void StopLocked()
    {
        ++generation; // an end reported for the stopped play is stale
        muted = true;
        wrapped = false;
    }

    // On the output's thread (or the caller's, offline): interleaved stereo.
    void RenderInterleaved(float* out, int frames);
    // On the audio thread of a FluidSynth driver (a sound card without a
    // sound server).
    static int AudioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
};

} // namespace pelmora

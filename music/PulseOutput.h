#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

struct pa_simple;

namespace pelmora {

// The music's own stream to the sound server (PulseAudio, or PipeWire's
// PulseAudio service), through the PulseAudio client library that
// FluidSynth has already loaded.
//
// Background music needs no low latency, and every request the server sends
// wakes two threads of this program. The stream asks the server to request
// whole blocks of BlockFrames (0.19 s at 44.1 kHz) and to start playing as
// soon as the first one arrives: about five requests a second, where
// FluidSynth's own PulseAudio driver drew twenty or more. It holds
// BufferBlocks of them: the server (pa_simple adjusts its latency to the
// stream) gives the sound card, or the null sink, about half of what is
// left after two requests' worth, and wakes about that often itself. With
// two blocks that half was nothing, and the server woke thousands of times
// a second.
class PulseOutput {
public:
    static constexpr int BlockFrames = 8192;
    static constexpr int BufferBlocks = 4;

    // Fills frames of interleaved stereo. Called on the output's own thread.
    using Render = std::function<void(float* interleaved, int frames)>;

    // Called once, on the output's thread, when the server stops taking the
    // stream (it went away or broke the connection).
    using Lost = std::function<void()>;

    // The stream, rendering and playing at once; null when there is no
    // server or no client library. May block while the server answers.
    static std::unique_ptr<PulseOutput> Open(double sampleRate, Render render, Lost lost);

    // Stops rendering and closes the stream; waits for the block being
    // written, which a server that stopped answering can hold up.
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    struct Api;

private:
    PulseOutput(const Api& api, pa_simple* stream, Render render, Lost lost);
    void Run();

    const Api& api_;
    pa_simple* stream_;
    Render render_;
    Lost lost_;
    std::vector<float> rendered_;
    // What the server is sent: 16-bit, the stream's own depth and half
    // the bytes of floats for the server to take and to convert.
    std::vector<std::int16_t> block_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace pelmora

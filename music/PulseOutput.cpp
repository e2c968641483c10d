#include "PulseOutput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <tuple>
#include <type_traits>

namespace pelmora {

struct PulseOutput::Api {
    decltype(&::pa_simple_new) simpleNew = nullptr;
    decltype(&::pa_simple_write) write = nullptr;
    decltype(&::pa_simple_free) free = nullptr;
    decltype(&::pa_strerror) error = nullptr;
};

namespace {

// The client library's functions, loaded once and kept for the life of
// the program (FluidSynth's library loads the same copy when it plays);
// null without it.
const PulseOutput::Api* LoadApi()
{
    static PulseOutput::Api api;
    static const PulseOutput::Api* loaded = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        void* simple = dlopen("libpulse-simple.so.0", RTLD_LAZY | RTLD_NODELETE);
        void* pulse = dlopen("libpulse.so.0", RTLD_LAZY | RTLD_NODELETE);
        if (!simple || !pulse)
            return;
        api.simpleNew = reinterpret_cast<decltype(api.simpleNew)>(dlsym(simple, "pa_simple_new"));
        api.write = reinterpret_cast<decltype(api.write)>(dlsym(simple, "pa_simple_write"));
        api.free = reinterpret_cast<decltype(api.free)>(dlsym(simple, "pa_simple_free"));
        api.error = reinterpret_cast<decltype(api.error)>(dlsym(pulse, "pa_strerror"));
        if (api.simpleNew && api.write && api.free && api.error)
            loaded = &api;
    });
    return loaded;
}

// The sample format pa_simple_new takes, its sixth parameter.
template <typename Function>
struct StreamFormatOf;
template <typename Result, typename... Parameters>
struct StreamFormatOf<Result (*)(Parameters...)> {
    using Type = std::remove_cv_t<std::remove_pointer_t<std::tuple_element_t<5, std::tuple<Parameters...>>>>;
};
using StreamFormat = StreamFormatOf<decltype(&::pa_simple_new)>::Type;

} // namespace

std::unique_ptr<PulseOutput> PulseOutput::Open(double sampleRate, Render render, Lost lost)
{
    const Api* api = LoadApi();
    if (!api)
        return nullptr;
    StreamFormat format{};
    format.format = PA_SAMPLE_S16NE;
    format.channels = 2;
    format.rate = static_cast<uint32_t>(sampleRate);
    const auto blockBytes = static_cast<uint32_t>(BlockFrames * 2 * sizeof(std::int16_t));
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<uint32_t>(-1);
    buffer.tlength = BufferBlocks * blockBytes;
    buffer.prebuf = blockBytes;
    buffer.minreq = blockBytes;
    buffer.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple* stream = api->simpleNew(nullptr, "Pelmora", PA_STREAM_PLAYBACK, nullptr, "Music", &format, nullptr,
                                       &buffer, &error);
    // Said once until a stream opens again: the output tries again by
    // itself while the server is away.
    static std::atomic<bool> reported{false};
    if (!stream) {
        if (!reported.exchange(true))
            std::fprintf(stderr, "pelmora: music: no sound server: %s\n", api->error(error));
        return nullptr;
    }
    reported = false;
    return std::unique_ptr<PulseOutput>(new PulseOutput(*api, stream, std::move(render), std::move(lost)));
}

PulseOutput::PulseOutput(const Api& api, pa_simple* stream, Render render, Lost lost)
    : api_(api), stream_(stream), render_(std::move(render)), lost_(std::move(lost)), rendered_(2 * BlockFrames),
      block_(2 * BlockFrames)
{
    thread_ = std::thread([this] { Run(); });
}

PulseOutput::~PulseOutput()
{
    stop_ = true;
    thread_.join();
    // Closing drops what the server still holds: the music stops at once.
    api_.free(stream_);
}

void PulseOutput::Run()
{
    while (!stop_) {
        render_(rendered_.data(), BlockFrames);
        // Plain arithmetic, which the compiler turns into a few vector
        // instructions per eight samples. A sample decoded from 16 bits
        // comes out as it went in.
        for (std::size_t i = 0; i < block_.size(); ++i)
            block_[i] = static_cast<std::int16_t>(std::min(std::max(rendered_[i] * 32768.0f, -32768.0f), 32767.0f));
        int error = 0;
        if (api_.write(stream_, block_.data(), block_.size() * sizeof(std::int16_t), &error) < 0) {
            std::fprintf(stderr, "pelmora: music: the sound server went away: %s\n", api_.error(error));
            if (lost_)
                lost_();
            return;
        }
    }
}

} // namespace pelmora

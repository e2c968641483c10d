// The media commands on the pre-rendered stream, and its live output.

#include "StreamMediaInterface.h"

#include "AudioOutput.h"
#include "EndOfPieceEvent.h"
#include "FluidApi.h"
#include "MidiFile.h"
#include "PulseOutput.h"
#include "StreamEngine.h"
#include "SubClassModule.h"
#include "TuneStreamFormat.h"

#include <QCoreApplication>

#include <algorithm>
#include <malloc.h>
#include <utility>

namespace pelmora {

namespace {

// A live output: our own stream to the sound server, or else, on a sound
// card without one, FluidSynth's ALSA driver rendering from our callback.
struct LiveStream {
    std::shared_ptr<StreamMediaInterface::Engine> engine;
    std::unique_ptr<PulseOutput> pulse;
    std::shared_ptr<const fluid::Api> fluid;
    fluid_settings_t* settings = nullptr;
    fluid_audio_driver_t* driver = nullptr;

    ~LiveStream()
    {
        pulse.reset();
        if (driver)
            fluid->delete_fluid_audio_driver(driver);
        if (settings)
            fluid->delete_fluid_settings(settings);
    }
};

// As the synth's output on a bare sound card: large blocks, two of them.
constexpr int AlsaPeriods = 2;

void* StartAlsa(std::shared_ptr<StreamMediaInterface::Engine> engine, double rate)
{
    auto live = std::make_unique<LiveStream>();
    live->fluid = fluid::Acquire();
    if (!live->fluid)
        return nullptr;
    const fluid::Api& fl = *live->fluid;
    fluid::KeepAlsaLoaded();
    if (!(live->settings = fl.new_fluid_settings()))
        return nullptr;
    fl.fluid_settings_setstr(live->settings, "audio.driver", "alsa");
    fl.fluid_settings_setnum(live->settings, "synth.sample-rate", rate);
    fl.fluid_settings_setint(live->settings, "audio.period-size", PulseOutput::BlockFrames);
    fl.fluid_settings_setint(live->settings, "audio.periods", AlsaPeriods);
    live->driver = fl.new_fluid_audio_driver2(live->settings, &StreamMediaInterface::Engine::AudioCallback, engine.get());
    if (!live->driver)
        return nullptr;
    live->engine = std::move(engine);
    return live.release();
}

std::unique_ptr<AudioOutput> NewLiveOutput(std::shared_ptr<StreamMediaInterface::OutputSource> source, double rate)
{
    return std::make_unique<AudioOutput>(
        [source = std::move(source), rate](AudioOutput::Lost lost, bool retry) -> void* {
            auto engine = source->Get();
            if (!engine)
                return new LiveStream{}; // stopped before it started
            StreamMediaInterface::Engine* renderer = engine.get();
            if (auto pulse = PulseOutput::Open(
                    rate, [renderer](float* out, int frames) { renderer->RenderInterleaved(out, frames); }, lost)) {
                auto live = std::make_unique<LiveStream>();
                live->engine = std::move(engine);
                live->pulse = std::move(pulse);
                return live.release();
            }
            // As for the synth, the output's own retries wait for a sound
            // server only.
            return retry ? nullptr : StartAlsa(std::move(engine), rate);
        },
        [](void* output) { delete static_cast<LiveStream*>(output); });
}

} // namespace

StreamMediaInterface::StreamMediaInterface(Options options)
    : options_(options), source_(std::make_shared<OutputSource>())
{
}

StreamMediaInterface::~StreamMediaInterface() { Close(); }

bool StreamMediaInterface::Broken() const { return failed_ || (engine_ && engine_->failed); }

bool StreamMediaInterface::HasAudioOutput() const { return output_ && output_->Running(); }

void StreamMediaInterface::Open(const std::string& path, const std::string& alias)
{
    std::vector<unsigned char> bytes;
    if (!midi::ReadFile(path, &bytes) || !midi::IsPlayableMidi(bytes))
        return;
    const std::string streamPath = tunestream::StreamPath(path);
    // Only the header is read here; the decoder is let go again at once and
    // comes back at the first Play.
    const auto engine = Engine::Open(streamPath);
    const std::string digest = tunestream::SourceDigest(bytes);
    if (!engine || engine->sourceDigest != digest)
        return;
    streamPath_ = streamPath;
    digest_ = digest;
    sampleRate_ = engine->rate;
    TakeAlias(alias);
}

bool StreamMediaInterface::EnsureEngine()
{
    if (engine_)
        return true;
    if (failed_)
        return false;
    auto engine = Engine::Open(streamPath_);
    // The file may have changed since it was opened: play only what was
    // rendered from the piece, at the rate the output was opened for.
    if (!engine || engine->sourceDigest != digest_ || engine->rate != sampleRate_) {
        failed_ = true;
        return false;
    }
    engine->notify = this;
    engine->gain = float(volume_) / 100.0f;
    engine_ = std::move(engine);
    source_->Set(engine_);
    if (options_.realtimeAudio && !output_)
        output_ = NewLiveOutput(source_, sampleRate_);
    return true;
}

void StreamMediaInterface::ReleaseEngine()
{
    if (!engine_)
        return;
    {
        std::lock_guard guard(engine_->lock);
        engine_->StopLocked();
        engine_->notify = nullptr;
    }
    if (output_)
        output_->Want(false);
    source_->Set(nullptr);
    engine_.reset();
    callback_ = nullptr;
    malloc_trim(0);
}

void StreamMediaInterface::SetVolume(int percent)
{
    volume_ = std::clamp(percent, 0, 100);
    if (engine_)
        engine_->gain = float(volume_) / 100.0f;
}

void StreamMediaInterface::RetryOutputNow()
{
    if (output_)
        output_->RetryNow();
}

void StreamMediaInterface::ReleaseUntilPlayed() { ReleaseEngine(); }

void StreamMediaInterface::Play(QObject* callback)
{
    if (!EnsureEngine())
        return;
    {
        std::lock_guard guard(engine_->lock);
        callback_ = callback;
        engine_->loop = callback != nullptr;
        ++engine_->generation;
        engine_->endSeen = false;
        engine_->muted = false;
    }
    if (output_)
        output_->Want(true);
}

void StreamMediaInterface::Stop()
{
    // A stop keeps the place in the piece: a Play goes on from there.
    if (engine_) {
        std::lock_guard guard(engine_->lock);
        engine_->StopLocked();
    }
    if (output_)
        output_->Want(false);
}

void StreamMediaInterface::SeekToStart()
{
    if (!engine_)
        return; // a decoder that comes up starts at the beginning
    std::lock_guard guard(engine_->lock);
    if (engine_->wrapped) {
        // The stream went round by itself when it reported its end: it is
        // at the beginning of the next pass already, and plays on.
        engine_->wrapped = false;
        return;
    }
    engine_->StopLocked();
    engine_->rewind = true;
}

void StreamMediaInterface::Close()
{
    ReleaseEngine();
    if (output_)
        output_->Shutdown(AudioOutput::CloseWait);
    output_.reset();
    DropAlias();
    streamPath_.clear();
    digest_.clear();
    failed_ = false;
}

void StreamMediaInterface::Render(float* left, float* right, int frames)
{
    std::vector<float> block(2 * std::size_t(frames), 0.0f);
    if (engine_)
        engine_->RenderInterleaved(block.data(), frames);
    for (int i = 0; i < frames; ++i) {
        left[i] = block[2 * std::size_t(i)];
        right[i] = block[2 * std::size_t(i) + 1];
    }
}

void StreamMediaInterface::customEvent(QEvent* event)
{
    if (event->type() != EndOfPieceEvent::EventType())
        return;
    const auto* end = static_cast<EndOfPieceEvent*>(event);
    if (!engine_ || end->generation != engine_->generation || !callback_)
        return;
    QObject* target = callback_;
    callback_ = nullptr; // one notification per play
    MediaNotifyEvent notify(MediaNotifyEvent::Successful, SubClassModule::DeviceId);
    QCoreApplication::sendEvent(target, &notify);
}

} // namespace pelmora

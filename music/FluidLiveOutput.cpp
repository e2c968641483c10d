// The live output: our own stream to the sound server, or else FluidSynth's
// ALSA driver, rendering from the engine of the moment.

#include "AudioOutput.h"
#include "FluidEngine.h"
#include "PulseOutput.h"

namespace pelmora {

namespace {

// A live output: our own stream to the sound server, or else FluidSynth's
// ALSA driver, and the engine it renders from, which it keeps alive until
// the output is gone. Neither: there was nothing to play.
struct LiveOutput {
    std::shared_ptr<FluidMediaInterface::Engine> engine;
    std::unique_ptr<PulseOutput> pulse;
    fluid_audio_driver_t* driver = nullptr;
};

} // namespace

std::unique_ptr<AudioOutput> FluidMediaInterface::NewLiveOutput(std::shared_ptr<OutputSource> source, int rate)
{
    return std::make_unique<AudioOutput>(
        [source = std::move(source), rate](AudioOutput::Lost lost, bool retry) -> void* {
            std::shared_ptr<Engine> engine = source->Get();
            if (!engine)
                return new LiveOutput{}; // stopped before it started
            Engine* renderer = engine.get();
            if (auto pulse = PulseOutput::Open(
                    rate, [renderer](float* out, int frames) { renderer->RenderInterleaved(out, frames); },
                    lost))
                return new LiveOutput{std::move(engine), std::move(pulse)};
            // No sound server: the sound card itself. This fails at
            // once when there is none either. The output's own retries
            // wait for a sound server only: a card that was not there a
            // moment ago is not tried again (and ALSA would repeat its
            // complaints on every try).
            if (retry)
                return nullptr;
            fluid::KeepAlsaLoaded();
            const fluid::Api* fl = engine->fl.get();
            fl->fluid_settings_setstr(engine->settings, "audio.driver", "alsa");
            if (fluid_audio_driver_t* driver
                = fl->new_fluid_audio_driver2(engine->settings, &Engine::AudioCallback, engine.get()))
                return new LiveOutput{std::move(engine), nullptr, driver};
            return nullptr;
        },
        [](void* output) {
            // Both wait for their audio thread, which takes the engine's
            // lock: never called with that lock held.
            std::unique_ptr<LiveOutput> live(static_cast<LiveOutput*>(output));
            live->pulse.reset();
            if (live->driver)
                live->engine->fl->delete_fluid_audio_driver(live->driver);
        });
}

} // namespace pelmora

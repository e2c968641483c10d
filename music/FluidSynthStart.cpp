// Bringing the synth up: which SoundFont it plays from, and the engine
// with FluidSynth's settings, its logger kept quiet.

#include "FluidEngine.h"
#include "MidiFile.h"
#include "PulseOutput.h"
#include "SoundFontFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <malloc.h>

namespace pelmora {

namespace {

// FluidSynth reports problems through its logger; a broken file can make it
// report the same thing without end. Keep the first few messages, quietly
// drop the rest, and never show debug chatter.
constexpr int MaxLogMessages = 10;
std::atomic<int> logMessages{0};

void QuietLog(int level, const char* message, void*)
{
    if (level == FLUID_DBG)
        return;
    const int n = logMessages.fetch_add(1);
    if (n < MaxLogMessages)
        std::fprintf(stderr, "pelmora: music: %s\n", message);
    else if (n == MaxLogMessages)
        std::fprintf(stderr, "pelmora: music: further messages suppressed\n");
}

// For a sound card without a sound server (FluidSynth's ALSA driver):
// background music needs no low latency, so large blocks, two of them.
constexpr int PeriodSize = PulseOutput::BlockFrames;
constexpr int Periods = 2;

// The synth's gain at full volume: loud enough, with headroom for the
// piece's loudest chords.
constexpr double FullGain = 0.6;

} // namespace

float FluidMediaInterface::GainFor(int percent)
{
    return static_cast<float>(FullGain * std::clamp(percent, 0, 100) / 100.0);
}

std::string FluidMediaInterface::FindSoundFont()
{
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                             "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            return path;
    }
    return {};
}

std::string FluidMediaInterface::OwnSoundFont(const std::string& path)
{
    std::filesystem::path own(path);
    own.replace_extension(".sf2");
    return own.string();
}

// The music file's own SoundFont when it holds every preset the file
// selects, for every key the file plays on it, then the whole General MIDI
// SoundFont. Worked out once per Open, at the first Play: every new game
// brings the synth up again, and the opened file does not change.
const std::vector<std::string>& FluidMediaInterface::SoundFontsToTry()
{
    if (soundFontsToTry_)
        return *soundFontsToTry_;
    std::vector<std::string>& paths = soundFontsToTry_.emplace();
    if (!ownSoundFont_.empty()) {
        const auto wanted = midi::SoundsUsed(midi_);
        const auto offered = sf2::ReadSounds(ownSoundFont_);
        if (wanted && offered && sf2::Covers(*offered, *wanted))
            paths.push_back(ownSoundFont_);
    }
    if (!fullSoundFont_.empty())
        paths.push_back(fullSoundFont_);
    return paths;
}

std::shared_ptr<FluidMediaInterface::Engine> FluidMediaInterface::NewEngine(const std::string& soundFont)
{
    // FluidSynth takes a SoundFont that holds no sound and plays silence
    // from it; such a file is refused here like a broken one.
    if (!sf2::ReadSounds(soundFont))
        return nullptr;
    auto api = fluid::Acquire();
    if (!api)
        return nullptr;
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        api->fluid_set_log_function(level, QuietLog, nullptr);
    // Freed on whichever thread lets go of it last (see ReleaseSynth); what
    // FluidSynth freed then goes back to the system at once.
    std::shared_ptr<Engine> engine(new Engine(std::move(api)), [](Engine* e) {
        delete e;
        malloc_trim(0);
    });
    const fluid::Api* fl = engine->fl.get();
    engine->settings = fl->new_fluid_settings();
    if (!engine->settings)
        return nullptr;
    fluid_settings_t* settings = engine->settings;
    fl->fluid_settings_setnum(settings, "synth.sample-rate", options_.sampleRate);
    fl->fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fl->fluid_settings_setint(settings, "synth.chorus.active", 0);
    fl->fluid_settings_setnum(settings, "synth.gain", GainFor(volume_));
    fl->fluid_settings_setint(settings, "synth.polyphony", Polyphony);
    fl->fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fl->fluid_settings_setint(settings, "audio.period-size", PeriodSize);
    fl->fluid_settings_setint(settings, "audio.periods", Periods);
    engine->synth = fl->new_fluid_synth(settings);
    if (!engine->synth || fl->fluid_synth_sfload(engine->synth, soundFont.c_str(), 1) == FLUID_FAILED)
        return nullptr;
    return engine;
}

} // namespace pelmora

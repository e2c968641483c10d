#include "FluidMediaInterface.h"

#include "AudioOutput.h"

#include "MidiFile.h"
#include "PulseOutput.h"
#include "SoundFontFile.h"
#include "SubClassModule.h"

#include <QCoreApplication>

#include "FluidApi.h"
#include "FluidEngine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <filesystem>
#include <mutex>
#include <utility>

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

} // namespace

struct FluidMediaInterface::OutputSource {
    std::mutex lock;
    std::shared_ptr<Engine> engine;

    std::shared_ptr<Engine> Get()
    {
        std::lock_guard guard(lock);
        return engine;
    }
    void Set(std::shared_ptr<Engine> next)
    {
        std::lock_guard guard(lock);
        engine = std::move(next);
    }
};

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

FluidMediaInterface::FluidMediaInterface(Options options)
    : options_(std::move(options)), source_(std::make_shared<OutputSource>())
{
}

FluidMediaInterface::~FluidMediaInterface() { Close(); }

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

bool FluidMediaInterface::SynthReady() const { return engine_ != nullptr; }
bool FluidMediaInterface::HasAudioOutput() const { return output_ && output_->Running(); }

int FluidMediaInterface::ActiveVoices() const
{
    if (!engine_)
        return 0;
    std::lock_guard guard(engine_->lock);
    return engine_->fl->fluid_synth_get_active_voice_count(engine_->synth);
}

namespace {

// The synth's gain at full volume: loud enough, with headroom for the
// piece's loudest chords.
constexpr double FullGain = 0.6;

float GainFor(int percent) { return static_cast<float>(FullGain * std::clamp(percent, 0, 100) / 100.0); }

} // namespace

void FluidMediaInterface::SetVolume(int percent)
{
    volume_ = std::clamp(percent, 0, 100);
    // The gain of the synth that plays now, if any; a synth brought up
    // later starts with it.
    if (engine_) {
        std::lock_guard guard(engine_->lock);
        engine_->fl->fluid_synth_set_gain(engine_->synth, GainFor(volume_));
    }
}

void FluidMediaInterface::RetryOutputNow()
{
    // Before the first Play there is no output yet, and so no failure.
    if (output_)
        output_->RetryNow();
}

void FluidMediaInterface::Send(const MediaCommand& command, QObject* callback)
{
    if (command.verb == MediaCommand::Verb::Open) {
        Open(command.path, command.alias);
        return;
    }
    if (!IsOpen() || command.alias != alias_)
        return; // like any command to a device that is not open: nothing happens
    switch (command.verb) {
    case MediaCommand::Verb::Play:
        Play(command.notify ? callback : nullptr);
        break;
    case MediaCommand::Verb::Stop:
        Stop();
        break;
    case MediaCommand::Verb::SeekToStart:
        SeekToStart();
        break;
    case MediaCommand::Verb::Close:
        Close();
        break;
    case MediaCommand::Verb::Open:
        break;
    }
}

void FluidMediaInterface::Open(const std::string& path, const std::string& alias)
{
    if (IsOpen())
        return; // one device; the alias is taken
    std::vector<unsigned char> bytes;
    if (!midi::ReadFile(path, &bytes) || !midi::IsPlayableMidi(bytes))
        return;
    fullSoundFont_ = options_.soundFont.empty() ? FindSoundFont() : options_.soundFont;
    ownSoundFont_ = options_.ownSoundFont ? OwnSoundFont(path) : std::string();
    std::error_code ec;
    if (fullSoundFont_.empty() && !(ownSoundFont_.size() && std::filesystem::is_regular_file(ownSoundFont_, ec)))
        return;
    // The synth and its SoundFont come up at the first Play: start-up never
    // waits for them, and a game played in silence never pays for them.
    midi_ = std::move(bytes);
    alias_ = alias;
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

bool FluidMediaInterface::EnsureSynth()
{
    if (engine_)
        return true;
    if (synthFailed_)
        return false;
    std::shared_ptr<Engine> engine;
    for (const std::string& soundFont : SoundFontsToTry())
        if ((engine = NewEngine(soundFont))) {
            soundFontInUse_ = soundFont;
            break;
        }
    if (!engine) {
        synthFailed_ = true; // no FluidSynth or no SoundFont we can use: silent from now on
        return false;
    }
    engine->notify = this;
    engine_ = std::move(engine);
    source_->Set(engine_);
    if (options_.realtimeAudio && !output_)
        output_ = std::make_unique<AudioOutput>(
            [source = source_, rate = options_.sampleRate](AudioOutput::Lost lost, bool retry) -> void* {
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
    return true;
}

// Stops the sound at once and lets the synth go: the output's thread frees
// it once its driver is closed, or this thread now when there is none.
void FluidMediaInterface::ReleaseSynth()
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
}

void FluidMediaInterface::Stop()
{
    // A stop keeps the place in the piece: a Play goes on from there.
    if (engine_) {
        std::lock_guard guard(engine_->lock);
        engine_->StopLocked();
    }
    // Nothing renders while nothing plays.
    if (output_)
        output_->Want(false);
}

void FluidMediaInterface::ReleaseUntilPlayed() { ReleaseSynth(); }

void FluidMediaInterface::SeekToStart()
{
    if (engine_) {
        std::lock_guard guard(engine_->lock);
        engine_->StopLocked();
        engine_->DeletePlayerLocked();
    }
}

void FluidMediaInterface::Close()
{
    ReleaseSynth();
    // Waits for the sound server no longer than AudioOutput::CloseWait; an
    // output thread held up past that keeps the engine alive until it ends.
    if (output_)
        output_->Shutdown(AudioOutput::CloseWait);
    output_.reset();
    midi_.clear();
    alias_.clear();
    soundFontsToTry_.reset();
    soundFontInUse_.clear();
    synthFailed_ = false;
}

void FluidMediaInterface::Play(QObject* callback)
{
    if (!EnsureSynth())
        return;
    {
        std::lock_guard guard(engine_->lock);
        if (!engine_->player && !engine_->NewPlayerLocked(midi_))
            return;
        callback_ = callback;
        ++engine_->generation;
        engine_->endSeen = false;
        engine_->muted = false;
        if (engine_->fl->fluid_player_get_status(engine_->player) != FLUID_PLAYER_PLAYING)
            engine_->fl->fluid_player_play(engine_->player);
    }
    if (output_)
        output_->Want(true);
}

void FluidMediaInterface::Render(float* left, float* right, int frames)
{
    if (!engine_) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return;
    }
    std::lock_guard guard(engine_->lock);
    engine_->fl->fluid_synth_write_float(engine_->synth, frames, left, 0, 1, right, 0, 1);
    if (engine_->muted) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
    }
}

void FluidMediaInterface::customEvent(QEvent* event)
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

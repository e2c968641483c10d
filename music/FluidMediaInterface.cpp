// The media commands on FluidSynth: open, play, stop, close, the volume
// and the end-of-piece notification. Bringing the synth up is in
// FluidSynthStart.cpp, the live output in FluidLiveOutput.cpp.

#include "FluidMediaInterface.h"

#include "AudioOutput.h"
#include "FluidApi.h"
#include "FluidEngine.h"
#include "MidiFile.h"
#include "SoundFontFile.h"
#include "SubClassModule.h"

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <utility>

namespace pelmora {

FluidMediaInterface::FluidMediaInterface(Options options)
    : options_(std::move(options)), source_(std::make_shared<OutputSource>())
{
}

FluidMediaInterface::~FluidMediaInterface() { Close(); }

bool FluidMediaInterface::SynthReady() const { return engine_ != nullptr; }
bool FluidMediaInterface::HasAudioOutput() const { return output_ && output_->Running(); }

int FluidMediaInterface::ActiveVoices() const
{
    if (!engine_)
        return 0;
    std::lock_guard guard(engine_->lock);
    return engine_->fl->fluid_synth_get_active_voice_count(engine_->synth);
}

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

void FluidMediaInterface::Open(const std::string& path, const std::string& alias)
{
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
    TakeAlias(alias);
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
        output_ = NewLiveOutput(source_, options_.sampleRate);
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
    DropAlias();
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

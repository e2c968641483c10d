#include "FluidMediaInterface.h"

#include "MidiFile.h"
#include "SubClassModule.h"

#include <QCoreApplication>

#include "FluidApi.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace pelmora {

namespace {

// FluidSynth's functions, once the library is loaded (at the first Play).
// Nothing below runs before that: every call needs a synth, and the synth
// is made only after loading succeeded.
const fluid::Api* fl = nullptr;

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

void InstallQuietLog()
{
    static const bool installed = [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fl->fluid_set_log_function(level, QuietLog, nullptr);
        return true;
    }();
    (void)installed;
}

// Sent from the audio thread to this object when the piece reaches its end.
class EndOfPieceEvent : public QEvent {
public:
    static Type EventType()
    {
        static const auto type = static_cast<Type>(registerEventType());
        return type;
    }
    explicit EndOfPieceEvent(int generation) : QEvent(EventType()), generation(generation) {}
    int generation;
};

// Background music needs no low latency; a generous buffer keeps a busy
// machine from crackling. 8 periods of 2048 frames is about 0.37 s.
constexpr int PeriodSize = 2048;
constexpr int Periods = 8;
constexpr qint64 DriverRetryMs = 60'000;

} // namespace

FluidMediaInterface::FluidMediaInterface(Options options) : options_(std::move(options)) {}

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
    case MediaCommand::Verb::Stop: {
        {
            std::lock_guard guard(lock_);
            StopLocked();
        }
        // Nothing renders while nothing plays.
        StopDriver();
        break;
    }
    case MediaCommand::Verb::SeekToStart: {
        std::lock_guard guard(lock_);
        StopLocked();
        DeletePlayerLocked();
        break;
    }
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
    soundFont_ = options_.soundFont.empty() ? FindSoundFont() : options_.soundFont;
    if (soundFont_.empty())
        return;
    // The synth and its SoundFont come up at the first Play: start-up never
    // waits for them, and a game played in silence never pays for them.
    midi_ = std::move(bytes);
    alias_ = alias;
}

bool FluidMediaInterface::EnsureSynth()
{
    if (synth_)
        return true;
    if (synthFailed_)
        return false;
    if (!fl && !(fl = fluid::Load())) {
        synthFailed_ = true;
        return false;
    }
    InstallQuietLog();
    fluid_settings_t* settings = fl->new_fluid_settings();
    if (!settings) {
        synthFailed_ = true;
        return false;
    }
    fl->fluid_settings_setnum(settings, "synth.sample-rate", options_.sampleRate);
    fl->fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fl->fluid_settings_setint(settings, "synth.chorus.active", 0);
    fl->fluid_settings_setnum(settings, "synth.gain", 0.6);
    fl->fluid_settings_setint(settings, "synth.polyphony", 96);
    fl->fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fl->fluid_settings_setint(settings, "audio.period-size", PeriodSize);
    fl->fluid_settings_setint(settings, "audio.periods", Periods);
    fluid_synth_t* synth = fl->new_fluid_synth(settings);
    if (!synth || fl->fluid_synth_sfload(synth, soundFont_.c_str(), 1) == FLUID_FAILED) {
        if (synth)
            fl->delete_fluid_synth(synth);
        fl->delete_fluid_settings(settings);
        synthFailed_ = true; // no SoundFont we can use: silent from now on
        return false;
    }
    std::lock_guard guard(lock_);
    settings_ = settings;
    synth_ = synth;
    return true;
}

void FluidMediaInterface::StartDriver()
{
    if (driver_ || !options_.realtimeAudio || !settings_)
        return;
    // Without a sound server or device, trying again at every Play only
    // repeats the same complaints; try again after a while instead, in case
    // one has appeared.
    if (lastDriverFailure_.isValid() && !lastDriverFailure_.hasExpired(DriverRetryMs))
        return;
    // Each driver fails at once when it has no device, so trying two costs
    // nothing noticeable when there is no sound at all.
    for (const char* name : {"pulseaudio", "alsa"}) {
        fl->fluid_settings_setstr(settings_, "audio.driver", name);
        driver_ = fl->new_fluid_audio_driver2(settings_, &FluidMediaInterface::AudioCallback, this);
        if (driver_)
            return;
    }
    lastDriverFailure_.start();
}

void FluidMediaInterface::StopDriver()
{
    // Deleting the driver stops the audio thread, which must not be
    // waiting for the lock while we hold it: never call this under lock_.
    if (driver_) {
        fl->delete_fluid_audio_driver(driver_);
        driver_ = nullptr;
    }
}

void FluidMediaInterface::Close()
{
    StopDriver();
    {
        std::lock_guard guard(lock_);
        DeletePlayerLocked();
        if (synth_) {
            fl->delete_fluid_synth(synth_);
            synth_ = nullptr;
        }
    }
    if (settings_) {
        fl->delete_fluid_settings(settings_);
        settings_ = nullptr;
    }
    midi_.clear();
    alias_.clear();
    synthFailed_ = false;
    callback_ = nullptr;
    ++generation_;
}

bool FluidMediaInterface::NewPlayerLocked()
{
    player_ = fl->new_fluid_player(synth_);
    if (!player_)
        return false;
    // A fresh player from the bytes in memory starts cleanly at the first
    // note every time, which seeking an old one back to zero does not.
    if (fl->fluid_player_add_mem(player_, midi_.data(), midi_.size()) != FLUID_OK) {
        DeletePlayerLocked();
        return false;
    }
    fl->fluid_player_set_tick_callback(player_, &FluidMediaInterface::OnTick, this);
    return true;
}

void FluidMediaInterface::DeletePlayerLocked()
{
    if (!player_)
        return;
    fl->fluid_player_stop(player_);
    fl->delete_fluid_player(player_);
    player_ = nullptr;
}

void FluidMediaInterface::StopLocked()
{
    ++generation_; // an end reported for the stopped play is stale
    muted_ = true; // silent at once, also the reverb's tail
    if (player_)
        fl->fluid_player_stop(player_);
    if (synth_)
        fl->fluid_synth_all_sounds_off(synth_, -1);
}

void FluidMediaInterface::Play(QObject* callback)
{
    if (!EnsureSynth())
        return;
    {
        std::lock_guard guard(lock_);
        if (!player_ && !NewPlayerLocked())
            return;
        callback_ = callback;
        ++generation_;
        endSeen_ = false;
        muted_ = false;
        if (fl->fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING)
            fl->fluid_player_play(player_);
    }
    StartDriver();
}

int FluidMediaInterface::AudioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[])
{
    auto* self = static_cast<FluidMediaInterface*>(data);
    std::lock_guard guard(self->lock_);
    if (!self->synth_)
        return FLUID_OK;
    const int result = fl->fluid_synth_process(self->synth_, len, nfx, fx, nout, out);
    if (self->muted_)
        for (int i = 0; i < nout; ++i)
            std::fill(out[i], out[i] + len, 0.0f);
    return result;
}

void FluidMediaInterface::Render(float* left, float* right, int frames)
{
    std::lock_guard guard(lock_);
    if (!synth_) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return;
    }
    fl->fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1);
    if (muted_) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
    }
}

// On the audio thread, under the lock, once per rendered block.
int FluidMediaInterface::OnTick(void* data, int tick)
{
    auto* self = static_cast<FluidMediaInterface*>(data);
    const int total = self->player_ ? fl->fluid_player_get_total_ticks(self->player_) : 0;
    if (total > 0 && tick >= total && !self->endSeen_.exchange(true))
        QCoreApplication::postEvent(self, new EndOfPieceEvent(self->generation_));
    return FLUID_OK;
}

void FluidMediaInterface::customEvent(QEvent* event)
{
    if (event->type() != EndOfPieceEvent::EventType())
        return;
    const auto* end = static_cast<EndOfPieceEvent*>(event);
    if (end->generation != generation_ || !callback_)
        return;
    QObject* target = callback_;
    callback_ = nullptr; // one notification per play
    MediaNotifyEvent notify(MediaNotifyEvent::Successful, SubClassModule::DeviceId);
    QCoreApplication::sendEvent(target, &notify);
}

} // namespace pelmora

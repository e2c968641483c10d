#pragma once

#include "MediaInterface.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;
struct _fluid_audio_driver_t;

namespace pelmora {

// The media layer on FluidSynth: one device, opened from a Standard MIDI
// File under an alias, rendered with a General MIDI SoundFont, either to the
// desktop's sound server (PulseAudio, which PipeWire also serves, then ALSA)
// or, for tests and tools, offline through Render().
//
// The synth renders on FluidSynth's audio thread; every change to the synth
// or its player happens under one lock that rendering also takes. The end of
// the piece is seen on the audio thread and reported as an event on the
// user-interface thread, never as a call into Qt from the audio thread.
class FluidMediaInterface : public QObject, public MediaInterface {
    Q_OBJECT

public:
    struct Options {
        bool realtimeAudio = true;
        std::string soundFont; // empty: the system's General MIDI SoundFont
        double sampleRate = 44100.0;
    };

    explicit FluidMediaInterface(Options options);
    FluidMediaInterface() : FluidMediaInterface(Options{}) {}
    ~FluidMediaInterface() override;

    void Send(const MediaCommand& command, QObject* callback) override;

    // State, for the program's own checks and for tests.
    // Open: a playable file was opened under an alias. The synth itself
    // comes up at the first Play (SynthReady).
    bool IsOpen() const { return !alias_.empty(); }
    bool SynthReady() const { return synth_ != nullptr; }
    // True while a live audio driver renders (only while music plays).
    bool HasAudioOutput() const { return driver_ != nullptr; }
    double SampleRate() const { return options_.sampleRate; }

    // Offline rendering, when there is no audio driver: fills frames of
    // stereo audio. Notifications are posted as they would be live.
    void Render(float* left, float* right, int frames);

    // The SoundFont used when none is named: the smallest General MIDI one
    // Debian installs, else whatever default-GM.sf2 points to.
    static std::string FindSoundFont();

protected:
    void customEvent(QEvent* event) override;

private:
    static int AudioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
    static int OnTick(void* data, int tick);

    void Open(const std::string& path, const std::string& alias);
    void Close();
    void Play(QObject* callback);
    void StopLocked();
    void StartDriver();
    bool EnsureSynth();
    void StopDriver();
    void DeletePlayerLocked();
    bool NewPlayerLocked();

    Options options_;
    std::string alias_;
    std::vector<unsigned char> midi_;
    std::string soundFont_;
    bool synthFailed_ = false;

    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    _fluid_player_t* player_ = nullptr;
    _fluid_audio_driver_t* driver_ = nullptr;
    QElapsedTimer lastDriverFailure_;
    mutable std::mutex lock_;

    // Which play a notification belongs to; a later play or a stop makes
    // older notifications stale.
    std::atomic<int> generation_{0};
    std::atomic<bool> endSeen_{false};
    std::atomic<bool> muted_{true};
    QPointer<QObject> callback_;
};

} // namespace pelmora

#pragma once

#include "AliasedDevice.h"
#include "EngineSlot.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

// The media layer on FluidSynth: one device, opened from a Standard MIDI
// File under an alias, rendered with a General MIDI SoundFont (the music's
// own cut one when it holds everything the file plays), either to the
// desktop's sound server (our own PulseAudio stream, which PipeWire also
// serves; else FluidSynth's ALSA driver) or, for tests and tools, offline
// through Render().
//
// The synth exists only while there is music to go on with: the first Play
// brings it up, and ReleaseUntilPlayed (the music switched off) frees it,
// with FluidSynth itself, so that a game without music costs no more than
// one that never had any. Between games it stays, silent and without an
// audio output: bringing it up for every game would cost time, and
// FluidSynth keeps a few kilobytes of every synth it ever made.
//
// The synth renders on the output's audio thread; every change to the synth
// or its player happens under one lock that rendering also takes. The end of
// the piece is seen on the audio thread and reported as an event on the
// user-interface thread, never as a call into Qt from the audio thread. The
// audio output is started and stopped on a thread of its own, so a sound
// server that hangs never holds up the window.
class AudioOutput;

class FluidMediaInterface : public QObject, public AliasedDevice {
    Q_OBJECT

public:
    struct Options {
        bool realtimeAudio = true;
        std::string soundFont; // empty: the system's General MIDI SoundFont
        double sampleRate = 44100.0;
        // A SoundFont beside the music file with the file's name
        // ("BGM.sf2" for "BGM.mid") is used instead whenever it holds
        // every sound the file selects.
        bool ownSoundFont = true;
    };

    // The most voices that sound at once: more than the game's own tune
    // ever needs, and a bound on what any accepted file can cost.
    static constexpr int Polyphony = 64;

    explicit FluidMediaInterface(Options options);
    FluidMediaInterface() : FluidMediaInterface(Options{}) {}
    ~FluidMediaInterface() override;

    void RetryOutputNow() override;
    void ReleaseUntilPlayed() override;
    void SetVolume(int percent) override;

    // State, for the program's own checks and for tests.
    // Open (IsOpen): a playable file was opened under an alias. The synth
    // itself comes up at a Play and goes at a Stop (SynthReady).
    bool SynthReady() const;
    // True while a live audio output renders (only while music plays).
    bool HasAudioOutput() const;
    double SampleRate() const { return options_.sampleRate; }
    // Voices sounding now.
    int ActiveVoices() const;
    // The SoundFont the synth plays from; empty before the first Play.
    const std::string& SoundFontInUse() const { return soundFontInUse_; }

    // Offline rendering, when there is no audio output: fills frames of
    // stereo audio. Notifications are posted as they would be live.
    void Render(float* left, float* right, int frames);

    // The SoundFont used when none is named: the smallest General MIDI one
    // Debian installs, else whatever default-GM.sf2 points to.
    static std::string FindSoundFont();
    // The SoundFont of the music file at path: beside it, with its name.
    static std::string OwnSoundFont(const std::string& path);

    // The synth and everything the audio thread touches. Shared with the
    // audio output's thread, which may outlive this object when a sound
    // server hangs; see AudioOutput.
    struct Engine;
    using OutputSource = EngineSlot<Engine>;

protected:
    void customEvent(QEvent* event) override;

private:
    void Open(const std::string& path, const std::string& alias) override;
    void Close() override;
    void Play(QObject* callback) override;
    void Stop() override;
    void SeekToStart() override;
    bool EnsureSynth();
    std::shared_ptr<Engine> NewEngine(const std::string& soundFont);
    void ReleaseSynth();
    const std::vector<std::string>& SoundFontsToTry();
    static float GainFor(int percent);
    static std::unique_ptr<AudioOutput> NewLiveOutput(std::shared_ptr<OutputSource> source, int rate);

    Options options_;
    std::vector<unsigned char> midi_;
    std::string fullSoundFont_;
    std::string ownSoundFont_;
    std::optional<std::vector<std::string>> soundFontsToTry_;
    std::string soundFontInUse_;
    bool synthFailed_ = false;
    int volume_ = 100; // percent

    std::shared_ptr<Engine> engine_;
    std::shared_ptr<OutputSource> source_;
    std::unique_ptr<AudioOutput> output_;
    QPointer<QObject> callback_;
};

} // namespace pelmora

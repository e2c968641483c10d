#pragma once

#include "FluidMediaInterface.h"
#include "StreamMediaInterface.h"

namespace pelmora {

// The game's music device. A MIDI file that comes with a stream rendered
// from its very bytes (the tune the game ships) plays from that stream: the
// same notes, decoded at a small part of what synthesising them costs. Any
// other file (a player's own) plays through the synth. Every command goes to
// whichever of the two opened the file.
class MusicDevice : public MediaInterface {
public:
    struct Options {
        FluidMediaInterface::Options synth;
        // False: the synth plays every file (for comparing the two).
        bool streams = true;
    };

    explicit MusicDevice(Options options);
    MusicDevice() : MusicDevice(Options{}) {}

    void Send(const MediaCommand& command, QObject* callback) override;
    void RetryOutputNow() override;
    void ReleaseUntilPlayed() override;
    void SetVolume(int percent) override;

    bool IsOpen() const { return active_ != nullptr; }
    bool PlaysStream() const { return active_ == &stream_; }
    bool HasAudioOutput() const;
    double SampleRate() const;
    void Render(float* left, float* right, int frames);

    FluidMediaInterface& Synth() { return synth_; }
    StreamMediaInterface& Stream() { return stream_; }

private:
    bool streams_;
    FluidMediaInterface synth_;
    StreamMediaInterface stream_;
    MediaInterface* active_ = nullptr;
    MediaCommand opened_ = MediaCommand::Close({});
};

} // namespace pelmora

#pragma once

#include "AliasedDevice.h"
#include "EngineSlot.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>

namespace pelmora {

class AudioOutput;

// The media layer for a piece that comes with its own pre-rendered pass (see
// TuneStreamFormat.h): the same commands as the synth's, played by decoding
// the stream. Open takes the MIDI file's path and opens only when a stream
// rendered from exactly those bytes lies beside it, 16-bit stereo and
// readable; otherwise the device stays closed and the synth plays the file.
//
// A play that asks for a notification loops without a gap: at the stream's
// end the decoder goes on from its beginning at once and reports the end;
// the rewind the window's hook answers with then finds the piece already at
// its beginning and leaves it playing. A stop, a rewind of the player's own
// and the volume work as they do for the synth.
//
// Decoding runs on the output's audio thread, a frame of the stream at a
// time, under a lock the commands also take; the decoder and libFLAC exist
// only while there is music to go on with, as the synth does.
class StreamMediaInterface : public QObject, public AliasedDevice {
    Q_OBJECT

public:
    struct Options {
        bool realtimeAudio = true;
    };

    explicit StreamMediaInterface(Options options);
    StreamMediaInterface() : StreamMediaInterface(Options{}) {}
    ~StreamMediaInterface() override;

    void RetryOutputNow() override;
    void ReleaseUntilPlayed() override;
    void SetVolume(int percent) override;

    // The decoder is up (from the first Play until the music is released).
    bool DecoderReady() const { return engine_ != nullptr; }
    bool HasAudioOutput() const;
    // The stream could not be decoded when it was to play.
    bool Broken() const;
    // The stream's own rate, once open.
    double SampleRate() const { return sampleRate_; }

    // Offline rendering, when there is no audio output, as the synth's.
    void Render(float* left, float* right, int frames);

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
    bool EnsureEngine();
    void ReleaseEngine();

    Options options_;
    std::string streamPath_;
    std::string digest_;
    double sampleRate_ = 0;
    bool failed_ = false;
    int volume_ = 100;

    std::shared_ptr<Engine> engine_;
    std::shared_ptr<OutputSource> source_;
    std::unique_ptr<AudioOutput> output_;
    QPointer<QObject> callback_;
};

} // namespace pelmora

/*
 * Routes commands and rendering to one of two backends through active_, which is null while
 * nothing is open. An Open tries the stream first, if enabled, then the synth; later commands
 * follow active_ until that backend reports itself closed. A stream that breaks on a Play is
 * swapped for the synth by replaying the remembered Open.
 */
#include "MusicDevice.h"

#include <algorithm>

namespace pelmora {

MusicDevice::MusicDevice(Options options)
    : streams_(options.streams), synth_(options.synth), stream_(StreamMediaInterface::Options{options.synth.realtimeAudio})
{
}

void MusicDevice::Send(const MediaCommand& command, QObject* callback)
{
    if (command.verb == MediaCommand::Verb::Open) {
        if (active_)
            return; // one device; the alias is taken
        // Kept for the fallback below, which reopens the same file on the synth.
        opened_ = command;
        if (streams_) {
            stream_.Send(command, callback);
            if (stream_.IsOpen()) {
                active_ = &stream_;
                return;
            }
        }
        synth_.Send(command, callback);
        if (synth_.IsOpen())
            active_ = &synth_;
        return;
    }
    if (!active_)
        return;
    active_->Send(command, callback);
    if (active_ == &stream_ && stream_.Broken() && command.verb == MediaCommand::Verb::Play) {
        // The stream could not be played after all (changed or damaged
        // since it was opened): the synth plays the file instead.
        stream_.Send(MediaCommand::Close(opened_.alias), nullptr);
        // Cleared first, so a synth that fails to open leaves the device closed.
        active_ = nullptr;
        synth_.Send(opened_, nullptr);
        if (synth_.IsOpen()) {
            active_ = &synth_;
            synth_.Send(command, callback);
        }
        return;
    }
    // The command may have closed the backend; clearing active_ lets the next Open through.
    if (!(active_ == &stream_ ? stream_.IsOpen() : synth_.IsOpen()))
        active_ = nullptr;
}

void MusicDevice::RetryOutputNow()
{
    if (active_)
        active_->RetryOutputNow();
}

void MusicDevice::ReleaseUntilPlayed()
{
    if (active_)
        active_->ReleaseUntilPlayed();
}

void MusicDevice::SetVolume(int percent)
{
    // Both are told, since a later Open or fallback may switch between them.
    synth_.SetVolume(percent);
    stream_.SetVolume(percent);
}

bool MusicDevice::HasAudioOutput() const
{
    return active_ == &stream_ ? stream_.HasAudioOutput() : synth_.HasAudioOutput();
}

double MusicDevice::SampleRate() const { return active_ == &stream_ ? stream_.SampleRate() : synth_.SampleRate(); }

void MusicDevice::Render(float* left, float* right, int frames)
{
    if (active_ == &stream_)
        stream_.Render(left, right, frames);
    else if (active_ == &synth_)
        synth_.Render(left, right, frames);
    else {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
    }
}

} // namespace pelmora

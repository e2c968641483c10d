/*
 * While held, opening, playing and stopping only update a wanted folder and a play flag, so the
 * latest request wins. Release carries that state out once, and later calls go straight to the
 * wrapped player.
 */
#include "MusicAfterFirstFrame.h"

namespace pelmora {

void MusicAfterFirstFrame::Open(const std::string& folder)
{
    if (held_)
        folder_ = folder;
    else
        music_.Open(folder);
}

void MusicAfterFirstFrame::Play()
{
    if (held_)
        playWanted_ = true;
    else
        music_.Play();
}

// Stopped before it started: nothing to stop, and nothing to play later.
void MusicAfterFirstFrame::StopAndRewind()
{
    if (held_)
        playWanted_ = false;
    else
        music_.StopAndRewind();
}

void MusicAfterFirstFrame::Stop()
{
    if (held_)
        playWanted_ = false;
    else
        music_.Stop();
}

void MusicAfterFirstFrame::Close()
{
    // Open, Play, Close before Release leaves nothing to carry out.
    if (held_) {
        folder_.reset();
        playWanted_ = false;
    } else {
        music_.Close();
    }
}

void MusicAfterFirstFrame::RetryOutputNow()
{
    // Dropped while held, not remembered: Release opens the music afresh anyway.
    if (!held_)
        music_.RetryOutputNow();
}

void MusicAfterFirstFrame::ReleaseUntilPlayed()
{
    if (!held_)
        music_.ReleaseUntilPlayed();
}

void MusicAfterFirstFrame::SetVolume(int percent) { music_.SetVolume(percent); }

void MusicAfterFirstFrame::Release()
{
    if (!held_)
        return;
    held_ = false;
    if (folder_)
        music_.Open(*folder_);
    // A play wanted with no folder given is dropped.
    if (folder_ && playWanted_)
        music_.Play();
    folder_.reset();
    playWanted_ = false;
}

} // namespace pelmora

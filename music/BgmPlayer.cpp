/*
 * Turns each music call into a command for the media layer under one shared alias, or passes it
 * straight on; no playing state is kept here.
 */
#include "BgmPlayer.h"

#include "SubClassModule.h"

namespace pelmora {

std::string BgmPlayer::MusicPath(const std::string& folder)
{
    std::string path = folder;
    // "/opt/game" and "/opt/game/" both give "/opt/game/BGM.mid".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + FileName;
}

void BgmPlayer::Open(const std::string& folder) { media_.Send(MediaCommand::Open(MusicPath(folder), Alias), nullptr); }
// The window is looked up at each Play, never stored; without a hook it is null.
void BgmPlayer::Play() { media_.Send(MediaCommand::Play(Alias, true), hook_ ? hook_->HookedWnd() : nullptr); }

void BgmPlayer::StopAndRewind()
{
    media_.Send(MediaCommand::Stop(Alias), nullptr);
    media_.Send(MediaCommand::SeekToStart(Alias), nullptr);
}

void BgmPlayer::Stop() { media_.Send(MediaCommand::Stop(Alias), nullptr); }
void BgmPlayer::RetryOutputNow() { media_.RetryOutputNow(); }
void BgmPlayer::ReleaseUntilPlayed() { media_.ReleaseUntilPlayed(); }
void BgmPlayer::SetVolume(int percent) { media_.SetVolume(percent); }
void BgmPlayer::Close() { media_.Send(MediaCommand::Close(Alias), nullptr); }

} // namespace pelmora

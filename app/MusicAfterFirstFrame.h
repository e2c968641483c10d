#pragma once

#include "MusicPlayer.h"

#include <optional>
#include <string>

namespace pelmora {

// Holds the music back until the window has shown its first frame: opening
// the music file and starting to play it (a game dealt from the command
// line starts at once) is work the first frame does not need. What was
// asked meanwhile is carried out on Release, as it stands then: the file
// opened, and played if a play is still wanted. The volume goes through at
// once; the device keeps it.
class MusicAfterFirstFrame : public MusicPlayer {
public:
    explicit MusicAfterFirstFrame(MusicPlayer& music) : music_(music) {}

    void Open(const std::string& folder) override;
    void Play() override;
    void StopAndRewind() override;
    void Stop() override;
    void Close() override;
    void RetryOutputNow() override;
    void ReleaseUntilPlayed() override;
    void SetVolume(int percent) override;

    // The first frame is on the screen: from now on every call goes through.
    void Release();
    bool Held() const { return held_; }

private:
    MusicPlayer& music_;
    bool held_ = true;
    std::optional<std::string> folder_;
    bool playWanted_ = false;
};

} // namespace pelmora

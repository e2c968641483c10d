#pragma once

#include "MediaInterface.h"
#include "MusicPlayer.h"


namespace pelmora {

class SubClassModule;

// The game's music: "BGM.mid" from the program's folder, opened under the
// alias "gamebgm". Play asks for a notification at the end of the piece,
// sent to the window the hook watches.
class BgmPlayer : public MusicPlayer {
public:
    static constexpr const char* Alias = "gamebgm";
    static constexpr const char* FileName = "BGM.mid";

    // hook: its hooked window gets the end-of-piece notification (may be null).
    BgmPlayer(MediaInterface& media, const SubClassModule* hook) : media_(media), hook_(hook) {}

    void Open(const std::string& folder) override;
    void Play() override;
    void StopAndRewind() override;
    void Stop() override;
    void Close() override;
    void RetryOutputNow() override;
    void ReleaseUntilPlayed() override;
    void SetVolume(int percent) override;

    // The file opened for a program folder: exactly one "/" before the name.
    static std::string MusicPath(const std::string& folder);

private:
    MediaInterface& media_;
    const SubClassModule* hook_;
};

} // namespace pelmora

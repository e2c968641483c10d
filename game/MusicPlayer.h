#pragma once

#include <string>

namespace pelmora {

// The background music as the program sees it. The rules use Play and
// StopAndRewind; start-up and shutdown use Open, Stop and Close.
class MusicPlayer {
public:
    virtual ~MusicPlayer() = default;

    // Opens "BGM.mid" in the given program folder. Failure is silent.
    virtual void Open(const std::string& folder) = 0;
    // Starts or continues the piece, asking to be told when it ends.
    virtual void Play() = 0;
    // Stops the piece and sets it back to its beginning.
    virtual void StopAndRewind() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    // The player switched the music on: a sound output that failed a while
    // ago should be tried again at once rather than after a hold-off. Not a
    // command to the music itself; players without an output ignore it.
    virtual void RetryOutputNow() {}
    // The player switched the music off: what playing it holds (the synth,
    // its sounds) can go until the next Play. Also only a hint.
    virtual void ReleaseUntilPlayed() {}
    // How loud the music plays, in percent (0 to 100): at once, the piece
    // and its sound output going on as they are. Players without sound
    // ignore it.
    virtual void SetVolume(int /*percent*/) {}
};

} // namespace pelmora

#pragma once

#include "MusicDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pelmora::tunestream {

// What a music device plays, looped as the game loops it, recorded offline
// as 16-bit stereo (the stream's own format).
struct Recording {
    int rate = 0;
    std::vector<std::int16_t> pcm;       // interleaved
    std::vector<std::size_t> passEnds;   // the frame each reported end of the piece was heard at
    std::size_t Frames() const { return pcm.size() / 2; }
};

// The 16-bit sample the stream stores for a rendered one.
std::int16_t ToSample(float value);

// Plays folder/BGM.mid on media through the game's own player and window
// hook, in blocks as small as the synth's own, until the piece has ended
// passes times or maxSeconds have been played. Empty (rate 0) when the
// device opens nothing.
Recording RecordPasses(MusicDevice& media, const std::string& folder, int passes, double maxSeconds);

// Writes frames of interleaved 16-bit stereo as a stream, naming the MIDI
// file's bytes it was rendered from. False, with a reason, on failure.
bool WriteStream(const std::string& path, int rate, const std::int16_t* pcm, std::size_t frames,
                 const std::vector<unsigned char>& midiBytes, std::string* error);

// The stream of the tune in folder (BGM.mid beside its SoundFont): its
// second pass as the synth plays it, which like every later pass carries
// the reverb of the pass before into its first moments.
bool RenderStream(const std::string& folder, const std::string& out, std::string* error);

} // namespace pelmora::tunestream

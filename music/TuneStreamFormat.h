#pragma once

#include <string>
#include <vector>

// How a pre-rendered pass of a MIDI file is stored beside it: a FLAC file
// with the MIDI file's name ("BGM.flac" for "BGM.mid"), 16-bit stereo, one
// pass of the piece as the game loops it, and a comment naming the bytes of
// the MIDI file it was rendered from. A MIDI file with other bytes (a
// player's own) is never played from a stream rendered from another.
namespace pelmora::tunestream {

// The comment's name; its value is SourceDigest of the MIDI file.
inline constexpr const char* SourceTag = "PELMORA_SOURCE_SHA256";
inline constexpr int Channels = 2;
inline constexpr int BitsPerSample = 16;

// Lower-case hexadecimal SHA-256 of the bytes.
std::string SourceDigest(const std::vector<unsigned char>& bytes);

// The stream's path for a MIDI file's.
std::string StreamPath(const std::string& midiPath);

} // namespace pelmora::tunestream

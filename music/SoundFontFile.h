#pragma once

#include "Preset.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// SoundFont 2 files, as far as the game needs them: which presets a file
// offers, and a smaller file with only some of them.
namespace pelmora::sf2 {

// The presets in a SoundFont file's preset headers, read without loading
// its samples. Nothing when the file cannot be read or is not a SoundFont 2
// file; a FIFO or a device in its place is never opened in a way that could
// block.
std::optional<std::set<Preset>> ReadPresets(const std::string& path);

// The same presets, each with the keys on which it sounds exactly as in
// the SoundFont it was cut from: every key, unless the file is a cut one
// (see Subset) that says otherwise.
std::optional<Sounds> ReadSounds(const std::string& path);

// Whether a SoundFont offering these sounds plays everything wanted exactly
// as the one it was cut from.
bool Covers(const Sounds& offered, const Sounds& wanted);

// A SoundFont holding only the presets in keep, the instruments they use,
// within those only the zones that sound on a key kept for the preset, and
// those zones' samples, every sample point, loop and parameter unchanged, so
// that a synth plays those presets on those keys exactly as from the whole
// file. Its INFO comment records the keys, for ReadSounds. Nothing (and
// why, in error) when soundFont is not a SoundFont 2 file this can read or
// lacks a preset of keep.
std::optional<std::vector<unsigned char>> Subset(const std::vector<unsigned char>& soundFont, const Sounds& keep,
                                                 std::string* error);

} // namespace pelmora::sf2

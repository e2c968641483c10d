#pragma once

#include "Preset.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// SoundFont 2 files, as far as the game needs them: which presets a file
// offers, and on which keys. (The build tool's SoundFontSubset writes the
// smaller files these read.)
namespace pelmora::sf2 {

// The presets in a SoundFont file's preset headers, read without loading
// its samples. Nothing when the file cannot be read or is not a SoundFont 2
// file, or when it holds no sound (no preset reaches a sample with points
// in its sample data); a FIFO or a device in its place is never opened in a
// way that could block.
std::optional<std::set<Preset>> ReadPresets(const std::string& path);

// The same presets, each with the keys on which it sounds exactly as in
// the SoundFont it was cut from: every key, unless the file is a cut one
// (see SoundFontSubset.h) that says otherwise.
std::optional<Sounds> ReadSounds(const std::string& path);

// Whether a SoundFont offering these sounds plays everything wanted exactly
// as the one it was cut from.
bool Covers(const Sounds& offered, const Sounds& wanted);

} // namespace pelmora::sf2

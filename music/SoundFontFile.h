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

// A SoundFont holding only the presets in keep, the instruments they use
// and those instruments' samples, every sample point, loop and parameter
// unchanged, so that a synth plays those presets exactly as from the whole
// file. Nothing (and why, in error) when soundFont is not a SoundFont 2 file
// this can read or lacks a preset of keep.
std::optional<std::vector<unsigned char>> Subset(const std::vector<unsigned char>& soundFont,
                                                 const std::set<Preset>& keep, std::string* error);

} // namespace pelmora::sf2

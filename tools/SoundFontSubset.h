#pragma once

#include "Preset.h"

#include <optional>
#include <string>
#include <vector>

namespace pelmora::sf2 {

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

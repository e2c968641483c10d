#pragma once

#include <bitset>
#include <compare>
#include <map>
#include <set>

namespace pelmora {

// A General MIDI sound as a synth selects it: a bank and a program. The
// drums are bank 128, as in a SoundFont.
struct Preset {
    int bank = 0;
    int program = 0;
    auto operator<=>(const Preset&) const = default;
};

// The drum kits' bank in a SoundFont.
constexpr int DrumBank = 128;

// MIDI keys, 0 to 127.
using Keys = std::bitset<128>;

// The presets a piece of music plays, each with the keys it plays on it.
using Sounds = std::map<Preset, Keys>;

inline std::set<Preset> PresetsOf(const Sounds& sounds)
{
    std::set<Preset> presets;
    for (const auto& entry : sounds)
        presets.insert(entry.first);
    return presets;
}

} // namespace pelmora

#pragma once

#include "Preset.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelmora::midi {

// True when bytes hold a Standard MIDI File we can play: a complete header,
// format 0 or 1, at least one track, every track chunk whole, and every
// track's events well formed up to its end-of-track. A truncated file or
// random bytes fail here rather than inside the synth.
bool IsPlayableMidi(const std::vector<unsigned char>& bytes);

// Reads a whole regular file; false when it cannot be read, is over
// maxBytes, or is not a regular file (a FIFO, a device, a directory), which
// is never opened in a way that could block.
bool ReadFile(const std::string& path, std::vector<unsigned char>* bytes, std::size_t maxBytes = 4u << 20);

// The presets a playable file selects on a General MIDI synth: for every
// channel it uses, the preset the channel starts with (program 0; the drum
// kit 0 on channel 10) and every program it changes to. Nothing when the
// file may reach other presets in ways this does not follow: a bank select
// other than bank 0 on a melodic channel, any bank select on the drum
// channel, or a system exclusive message other than General MIDI System On
// (which only resets the channels to where they start).
std::optional<std::set<Preset>> PresetsUsed(const std::vector<unsigned char>& bytes);

// The same presets, each with every key played on a channel that may hold
// it.
std::optional<Sounds> SoundsUsed(const std::vector<unsigned char>& bytes);

} // namespace pelmora::midi

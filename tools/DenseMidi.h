#pragma once

#include <cstddef>
#include <vector>

namespace pelmora::score {

// The heaviest music a player could put beside the game: a Standard MIDI
// File just under maxBytes, starting a note on every one of the 16 channels
// at every tick (192 ticks a second), each held for an eighth of a second.
// For the tests and benchmarks of what such a file may cost.
std::vector<unsigned char> DenseMidi(std::size_t maxBytes);

} // namespace pelmora::score

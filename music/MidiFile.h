#pragma once

#include <cstddef>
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

} // namespace pelmora::midi

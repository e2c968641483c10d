#pragma once

#include <cstdint>
#include <vector>

// The two ways a standard MIDI file writes a number.
namespace pelmora::score {

// A variable-length quantity: seven bits a byte, most significant first,
// the high bit set on every byte but the last.
inline void PutVarLen(std::vector<unsigned char>& out, std::uint32_t value)
{
    unsigned char bytes[5];
    int count = 0;
    do {
        bytes[count++] = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
    } while (value);
    while (count > 1)
        out.push_back(bytes[--count] | 0x80);
    out.push_back(bytes[0]);
}

// A big-endian number of the given count of bytes.
inline void PutBe(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    while (bytes--)
        out.push_back(static_cast<unsigned char>(value >> (8 * bytes)));
}

} // namespace pelmora::score

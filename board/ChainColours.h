#pragma once

#include <QColor>

#include <array>

namespace pelmora {

// Caption colour of a chain announcement by colour index, as 0xBBGGRR (blue
// in the high byte). 7..10 are black.
inline constexpr std::array<unsigned, 11> ChainColourTable{
    0x000000, // black
    0xFF0000, // blue
    0x00FFFF, // yellow
    0x00FF00, // green
    0xFF00FF, // magenta
    0x0000FF, // red
    0x004080, // brown
    0, 0, 0, 0,
};

inline QColor FromBgr(unsigned bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace pelmora

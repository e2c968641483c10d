#pragma once

#include <QFont>
#include <QPalette>

namespace pelmora {

// The game's own look, kept under any desktop theme: a fixed light palette
// for everything drawn over the brick wall, and the labels' font.
QPalette OwnLookPalette();
// The labels' and boxes' font at the given size, in its first installed
// family.
QFont LabelFont(double pointSize);

} // namespace pelmora

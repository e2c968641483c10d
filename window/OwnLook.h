#pragma once

#include <QFont>
#include <QPalette>

class QWidget;

namespace pelmora {

// The game's own look, kept under any desktop theme: a fixed light palette
// for everything drawn over the brick wall, and the labels' font.
QPalette OwnLookPalette();
// The game's own light look on a box of its own, whatever the desktop's
// theme: Fusion, the look the palette is made for, and the palette.
void GiveOwnLook(QWidget* box);
// The labels' and boxes' font at the given size, in its first installed
// family.
QFont LabelFont(double pointSize);

} // namespace pelmora

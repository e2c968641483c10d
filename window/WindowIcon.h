#pragma once

#include <QIcon>

class QWidget;

namespace pelmora {

// The game's icon for its windows (the window manager's _NET_WM_ICON on
// X11), drawn by the artwork at the sizes title bars and task switchers
// use, so that it shows even when no desktop file matches the window.
QIcon WindowIcon();

// Gives the application that icon once the widget has painted for the
// first time: nothing in the first frame needs it, and drawing it at every
// size is about 2 % of the work before that frame. Window managers take it
// up when it is set, a moment later.
void SetWindowIconAfterFirstPaint(QWidget* widget);

} // namespace pelmora

#pragma once

#include <QIcon>

namespace pelmora {

// The game's icon for its windows (the window manager's _NET_WM_ICON on
// X11), drawn by the artwork at the sizes title bars and task switchers
// use, so that it shows even when no desktop file matches the window.
QIcon WindowIcon();

} // namespace pelmora

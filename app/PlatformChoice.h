#pragma once

namespace pelmora {

// Chooses how the window reaches the desktop, before Qt starts, unless the
// player chose already (QT_QPA_PLATFORM):
// - In a Wayland session that also offers X11 (Xwayland, as GNOME and KDE
//   do), the window goes through X11. Qt 6.4's own Wayland title bar offers
//   a maximise button even on a fixed-size window, and a maximised state
//   that the window cannot fill ends the program's Wayland connection; the
//   X11 window manager maximises nothing that cannot change size.
// - In a Wayland session without X11, the window goes natively through
//   Wayland, without Qt's own title bar: the compositor decorates the window
//   where it can (KDE, sway and other wlroots compositors), knowing its
//   fixed size.
void ChoosePlatform();

} // namespace pelmora

#pragma once

namespace pelmora {

// Chooses how the window reaches the desktop, before Qt starts, unless the
// player chose already (QT_QPA_PLATFORM):
// - From Qt 6.8 on, Qt's own choice: natively through Wayland in a Wayland
//   session, where Qt draws a title bar in GNOME's own style (its Adwaita
//   decorations) when the compositor draws none.
// - Before Qt 6.8, in a Wayland session that also offers X11 (Xwayland, as
//   GNOME and KDE do), the window goes through X11: there every desktop
//   gives it its own title bar, where GNOME gives a native Qt 6.4 window
//   none and Qt draws a plain one of its own that follows no theme.
// - In a Wayland session without X11, the window goes natively through
//   Wayland: decorated by the compositor where it offers that (KDE, sway
//   and other wlroots compositors), by Qt's own title bar elsewhere.
void ChoosePlatform();

} // namespace pelmora

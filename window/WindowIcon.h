#pragma once

#include <QIcon>

#include <functional>

class QWidget;

namespace pelmora {

// The game's icon for its windows (the window manager's _NET_WM_ICON on
// X11), drawn by the artwork at the sizes title bars and task switchers
// use, so that it shows even when no desktop file matches the window.
QIcon WindowIcon();

// Gives the application that icon. Called after the first frame: nothing in
// it needs the icon, and drawing it at every size is about 2 % of the work
// before that frame. Window managers take it up when it is set.
void SetWindowIcon();

// Calls then once the widget has painted for the first time and that frame
// is on the screen, for work the first frame does not need.
void AfterFirstPaint(QWidget* widget, std::function<void()> then);

} // namespace pelmora

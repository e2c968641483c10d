#pragma once

#include <QSize>

class QWidget;

namespace pelmora {

// Room for a window to grow into while it is dragged larger. On X, Qt's
// backing store is shared memory it makes anew each time the window grows
// past it (and the X server makes a new picture of it too): at 4K every
// step of a drag outwards paid for some 30 MB of fresh memory on both
// sides. Asked for more than the window's size once, the backing store
// keeps the larger memory while the window is at least half of it, so a
// drag grows into it. Pages the window does not paint are never touched,
// and the memory goes back as Qt's does when the window shrinks to half.
class RoomToGrow {
public:
    // After each resize of window (a top-level widget shown on screen).
    void Resized(QWidget* window);

private:
    QSize room_;
};

} // namespace pelmora

#include "OpeningSize.h"

#include <QScreen>
#include <QWidget>

namespace pelmora {

namespace {

// Logical pixels of a window frame's side; its title bar is taken as four.
constexpr int FrameAllowance = 8;

} // namespace

void FitToScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // The desktop's frame and title bar are not known before the window is
    // shown: room is kept for a usual one.
    const QSize room = screen->availableGeometry().size() - QSize(FrameAllowance, FrameAllowance * 4);
    const QSize wanted = window->sizeHint();
    if (room.width() <= 0 || room.height() <= 0 || (wanted.width() <= room.width() && wanted.height() <= room.height()))
        return;
    window->resize(wanted.boundedTo(room).expandedTo(window->minimumSizeHint()));
}

} // namespace pelmora

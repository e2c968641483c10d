#include "FixedSizeMessageBoxes.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace pelmora {

void FixedSizeMessageBoxes::Install()
{
    static FixedSizeMessageBoxes* installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new FixedSizeMessageBoxes(qApp);
    qApp->installEventFilter(installed);
}

bool FixedSizeMessageBoxes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    constexpr Qt::WindowStates Enlarged = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!widget->isWindow() || !(widget->windowState() & Enlarged))
        return false;
    // Fixed size: a message box's layout fixes it; a window that may grow
    // is left to fill what it is given.
    if (widget->minimumSize() != widget->maximumSize())
        return false;
    widget->setWindowState(widget->windowState() & ~Enlarged);
    return false;
}

} // namespace pelmora

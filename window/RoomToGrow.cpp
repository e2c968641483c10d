#include "RoomToGrow.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace pelmora {

void RoomToGrow::Resized(QWidget* window)
{
    // Only X keeps a backing store's memory when it shrinks within half.
    static const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    QBackingStore* store = window->backingStore();
    if (!onX || !store || !window->screen())
        return;
    const QSize size = window->size();
    const auto area = [](QSize s) { return qint64(s.width()) * s.height(); };
    // Qt lets the memory go once the window needs half of it or less.
    if (2 * area(size) <= area(room_))
        room_ = QSize();
    if (room_.isValid() && size.width() <= room_.width() && size.height() <= room_.height())
        return;
    // A quarter more each way, up to the screen: a drag grows a few pixels
    // a step.
    const QSize screen = window->screen()->size();
    room_ = size.expandedTo(QSize(std::min(screen.width(), size.width() * 5 / 4),
                                  std::min(screen.height(), size.height() * 5 / 4)));
    if (room_ != size)
        store->resize(room_);
}

} // namespace pelmora

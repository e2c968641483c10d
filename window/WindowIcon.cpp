#include "WindowIcon.h"

#include "Artwork.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

namespace pelmora {

QIcon WindowIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(artwork::RenderIcon(size)));
    return icon;
}

void SetWindowIcon()
{
    QApplication::setWindowIcon(WindowIcon());
    // Handing the icon to the window system put copies of it in Qt's pixmap
    // cache, which then looks again at them half a minute later, waking the
    // idle game. They are not needed again.
    QPixmapCache::clear();
}

namespace {

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> then) : QObject(widget), then_(std::move(then)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: after this paint and the rest of the frame are on
            // the screen.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    then_();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

void AfterFirstPaint(QWidget* widget, std::function<void()> then)
{
    widget->installEventFilter(new FirstPaintWatch(widget, std::move(then)));
}

} // namespace pelmora

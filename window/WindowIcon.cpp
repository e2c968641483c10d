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

namespace {

class AfterFirstPaint : public QObject {
public:
    using QObject::QObject;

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
                    QApplication::setWindowIcon(WindowIcon());
                    // Handing the icon to the window system put copies of
                    // it in Qt's pixmap cache, which then looks again at
                    // them half a minute later, waking the idle game. They
                    // are not needed again.
                    QPixmapCache::clear();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void SetWindowIconAfterFirstPaint(QWidget* widget) { widget->installEventFilter(new AfterFirstPaint(widget)); }

} // namespace pelmora

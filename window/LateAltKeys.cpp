/*
 * Swallows an Alt press, and its release, that reaches a menu only after the menu was shown.
 * Events are ordered by a counter instead of a clock: each Alt reported by the platform and each
 * menu shown takes the next number. The later, non-spontaneous delivery to the menu is then judged
 * by those numbers.
 */
#include "LateAltKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace pelmora {

void LateAltKeys::Install()
{
    static LateAltKeys* installed = nullptr;
    // Without an application nothing is recorded, so a later call can still install the filter.
    if (installed || !qApp)
        return;
    installed = new LateAltKeys(qApp);
    qApp->installEventFilter(installed);
}

bool LateAltKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Sent for every press as it happens, screen reader or not.
        if (event->spontaneous() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
            altPressed_ = ++now_;
        break;
    case QEvent::Show:
        if (qobject_cast<QMenu*>(watched))
            menuShown_ = ++now_;
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Alt || event->spontaneous() || !qobject_cast<QMenu*>(watched))
            break;
        // An Alt numbered 1 before a menu numbered 2 is dropped; one pressed with the menu open
        // gets 3 and passes.
        if (event->type() == QEvent::KeyPress && altPressed_ != 0 && altPressed_ < menuShown_) {
            altPressed_ = 0; // one press, dropped once
            dropRelease_ = true;
            return true;
        }
        if (event->type() == QEvent::KeyRelease && dropRelease_) {
            dropRelease_ = false;
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace pelmora

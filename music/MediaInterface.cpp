/*
 * Registers the notification's event type on first use, then reuses it.
 */
#include "MediaInterface.h"

namespace pelmora {

QEvent::Type MediaNotifyEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace pelmora

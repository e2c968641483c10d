#pragma once

#include <QRect>
#include <QRectF>

namespace pelmora {

// Every device pixel a rectangle of logical pixels touches.
inline QRect DeviceRect(const QRect& logical, qreal dpr)
{
    return QRectF(QPointF(logical.topLeft()) * dpr, QSizeF(logical.size()) * dpr).toAlignedRect();
}

// Every logical pixel a rectangle of device pixels touches.
inline QRect LogicalRect(const QRect& device, qreal dpr)
{
    return QRectF(QPointF(device.topLeft()) / dpr, QSizeF(device.size()) / dpr).toAlignedRect();
}

} // namespace pelmora

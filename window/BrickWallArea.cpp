#include "BrickWallArea.h"

#include "Artwork.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace pelmora {

BrickWallArea::BrickWallArea(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void BrickWallArea::SetWallPlacement(QPoint origin, double factor)
{
    if (origin == origin_ && factor == factor_)
        return;
    origin_ = origin;
    factor_ = factor;
    update();
}

void BrickWallArea::paintEvent(QPaintEvent* event)
{
    const qreal dpr = devicePixelRatioF();
    const double scale = factor_ * dpr;
    const int width = static_cast<int>(std::ceil(this->width() * dpr));
    const int originX = static_cast<int>(std::lround(origin_.x() * dpr));
    const int originY = static_cast<int>(std::lround(origin_.y() * dpr));
    if (rows_.width() != width || rowsDpr_ != dpr || rowsFactor_ != factor_ || rowsOriginX_ != originX) {
        // Drawn anew only for a new size or scale; a smaller area gives the
        // larger rows back.
        rows_ = artwork::RenderBrickRows(width, originX, scale);
        rowsDpr_ = dpr;
        rowsFactor_ = factor_;
        rowsOriginX_ = originX;
    }
    // In device pixels, row by row: one small copy each, which Qt's raster
    // engine never hands to its pool of threads (a large fill would start
    // them, and they stay half a minute and wake the idle game).
    QPainter painter(this);
    painter.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    for (const QRect& part : event->region()) {
        const QRect device = QRectF(QPointF(part.topLeft()) * dpr, QSizeF(part.size()) * dpr).toAlignedRect();
        for (int y = device.top(); y <= device.bottom(); ++y)
            painter.drawImage(QPoint(device.left(), y), rows_,
                              QRect(device.left(), artwork::BrickRowIndex(y, originY, scale), device.width(), 1));
    }
}

} // namespace pelmora

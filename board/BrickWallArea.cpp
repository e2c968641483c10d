#include "BrickWallArea.h"

#include "Artwork.h"
#include "DevicePixels.h"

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
    if (rows_.empty() || rows_.front().width() != width || rowsDpr_ != dpr
        || rowsFactor_ != factor_ || rowsOriginX_ != originX) {
        // Drawn anew only for a new size or scale; a smaller area gives the
        // larger rows back.
        const QImage rows = artwork::RenderBrickRows(width, originX, scale);
        rows_.clear();
        for (int r = 0; r < rows.height(); ++r)
            rows_.push_back(QPixmap::fromImage(rows.copy(0, r, rows.width(), 1)));
        rowsDpr_ = dpr;
        rowsFactor_ = factor_;
        rowsOriginX_ = originX;
    }
    // In device pixels, each run of device rows that show the same row of
    // the wall (one for each pixel of the design a row is tall) as that row
    // tiled down the run: a plain copy, one call a run rather than one a
    // device row. A run is a few rows, so Qt's raster engine never hands it
    // to its pool of threads (a large fill would start them, and they stay
    // half a minute and wake the idle game); MaxRun bounds it even at a
    // huge scale.
    constexpr int MaxRun = 16;
    QPainter painter(this);
    painter.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    for (const QRect& part : event->region()) {
        const QRect device = DeviceRect(part, dpr);
        for (int y = device.top(); y <= device.bottom();) {
            const int row = artwork::BrickRowIndex(y, originY, scale);
            int end = y + 1;
            while (end <= device.bottom() && end - y < MaxRun && artwork::BrickRowIndex(end, originY, scale) == row)
                ++end;
            painter.drawTiledPixmap(QRect(device.left(), y, device.width(), end - y),
                                    rows_[static_cast<std::size_t>(row)], QPoint(device.left(), 0));
            y = end;
        }
    }
}

} // namespace pelmora

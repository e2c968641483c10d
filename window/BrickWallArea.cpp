#include "BrickWallArea.h"

#include "Artwork.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pelmora {

namespace {

// The most rows of the wall drawn at once, in logical pixels: at most 64
// device rows, and where one exists a height that is a whole number of
// device rows, so that every band starts on a device row.
int WallBandRows(qreal dpr)
{
    const int most = std::max(1, static_cast<int>(64 / dpr));
    for (int rows = most; rows > most / 2; --rows) {
        const qreal device = rows * dpr;
        if (std::abs(device - std::round(device)) < 1e-9)
            return rows;
    }
    return most;
}

} // namespace

BrickWallArea::BrickWallArea(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void BrickWallArea::paintEvent(QPaintEvent* event)
{
    const qreal dpr = devicePixelRatioF();
    if (dpr != drawnFor_) {
        drawnFor_ = dpr;
        period_ = artwork::RenderBrickPeriod(dpr);
        wall_ = period_.isNull() ? artwork::RenderBrickWall(dpr) : QImage();
    }
    // Drawn a rectangle of the region at a time, in bands of a few dozen
    // device rows. Qt's raster engine hands a larger fill (over 95 rows,
    // or as many spans of a region of many rectangles) to a pool of
    // threads, which it starts for it at the first paint and which stay
    // half a minute before they wake up to end; for a picture this size
    // that costs more than the drawing, and wakes the idle game.
    QPainter painter(this);
    const QBrush bricks(period_);
    const int band = WallBandRows(dpr);
    for (const QRect& part : event->region()) {
        for (int top = part.top(); top <= part.bottom(); top += band) {
            painter.setClipRect(QRect(part.left(), top, part.width(), std::min(band, part.bottom() + 1 - top)));
            if (!period_.isNull())
                painter.fillRect(QRectF(0, 0, artwork::WallWidth, artwork::WallHeight), bricks);
            else
                painter.drawImage(QPointF(0, 0), wall_);
        }
    }
}

} // namespace pelmora

#include "CellMarks.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace pelmora {

namespace {

// On every tile colour and on white one of the two stands out by far more
// than 3 : 1, and together they read as no tile's own thin frame.
const QColor Bands[] = {QColor(0, 0, 0), QColor(255, 255, 255)};

} // namespace

int MarkBand(double scale) { return std::max(2, static_cast<int>(std::lround(2 * scale))); }

QRect RingBox(const QRect& cell, int band)
{
    const int inset = 2 * band + 1;
    return cell.adjusted(inset, inset, -inset, -inset);
}

void PaintFrameMark(QPainter& painter, QRect box, int band)
{
    for (const QColor& colour : Bands) {
        const QRegion ring = QRegion(box) - QRegion(box.adjusted(band, band, -band, -band));
        for (const QRect& part : ring)
            painter.fillRect(part, colour);
        box.adjust(band, band, -band, -band);
    }
}

void PaintRingMark(QPainter& painter, const QRect& box, int band)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QRectF r = QRectF(box).adjusted(band / 2.0, band / 2.0, -band / 2.0, -band / 2.0);
    for (const QColor& colour : Bands) {
        painter.setPen(QPen(colour, band));
        painter.drawEllipse(r);
        r.adjust(band, band, -band, -band);
    }
    painter.restore();
}

} // namespace pelmora

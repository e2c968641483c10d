/*
 * Draws a white, black-edged symbol for a colour number, so that colours can be told apart by
 * shape. Shape builds the outline around the origin, and DrawSymbol stretches it to the caller's
 * box and paints it. Numbers other than 0 to 5 give the star.
 */
#include "Artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace pelmora::artwork {

namespace {

// Each shape in a box from (-1, -1) to (1, 1).
QPainterPath Shape(int colour)
{
    QPainterPath path;
    switch (colour) {
    case 0: // circle
        path.addEllipse(QPointF(0, 0), 0.9, 0.9);
        break;
    case 1: // square
        path.addRect(QRectF(-0.75, -0.75, 1.5, 1.5));
        break;
    case 2: // triangle
        // The first point is repeated because addPolygon leaves the outline open, and the pen
        // would miss the last edge.
        path.addPolygon(QPolygonF({{0, -0.95}, {0.95, 0.8}, {-0.95, 0.8}, {0, -0.95}}));
        break;
    case 3: // diamond
        path.addPolygon(QPolygonF({{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}}));
        break;
    case 4: { // plus
        const double a = 0.3;
        path.addPolygon(QPolygonF({{-a, -1}, {a, -1}, {a, -a}, {1, -a}, {1, a}, {a, a}, {a, 1},
                                   {-a, 1}, {-a, a}, {-1, a}, {-1, -a}, {-a, -a}, {-a, -1}}));
        break;
    }
    case 5: { // cross: the plus turned by 45 degrees
        QTransform turn;
        turn.rotate(45);
        // Turned, the outermost corners lie (0.28 + 1.15) / sqrt(2), about 1.01, from the centre
        // line.
        const double a = 0.28, l = 1.15;
        path.addPolygon(turn.map(QPolygonF({{-a, -l}, {a, -l}, {a, -a}, {l, -a}, {l, a}, {a, a}, {a, l},
                                            {-a, l}, {-a, a}, {-l, a}, {-l, -a}, {-a, -a}, {-a, -l}})));
        break;
    }
    default: { // star, five points
        QPolygonF star;
        // Eleven points, the last closing the star on the first; even ones are tips, odd ones the
        // notches between.
        for (int i = 0; i <= 10; ++i) {
            const double r = i % 2 ? 0.42 : 1.0;
            const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            // Moving it down by 0.08 centres the star: its height runs from -0.92 to about 0.89
            // instead of -1 to 0.81.
            star << QPointF(r * std::cos(angle), r * std::sin(angle) + 0.08);
        }
        path.addPolygon(star);
        break;
    }
    }
    return path;
}

} // namespace

void DrawSymbol(QPainter& painter, int colour, const QRectF& box, qreal outline)
{
    QTransform place;
    place.translate(box.center().x(), box.center().y());
    place.scale(box.width() / 2, box.height() / 2);
    // The path is mapped rather than the painter scaled, so the outline keeps its width whatever
    // the box's size.
    const QPainterPath path = place.map(Shape(colour));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::white);
    painter.drawPath(path);
    painter.restore();
}

} // namespace pelmora::artwork

#pragma once

#include <QRect>

class QPainter;

namespace pelmora {

// The two marks a cell can carry, wherever a board is drawn: the keyboard's
// cursor, a square frame, and the hint, a ring inside the tile. Each is a
// black band and a white one of band device pixels, so that it shows on
// any colour; the one is square and the other round, so that they never
// read as each other, one over the other included.

// The width of each band for a board drawn at scale device pixels per
// pixel of the art: two pixels of the art, at least two device pixels.
int MarkBand(double scale);

// The ring's box inside a cell's: clear of the frame's bands.
QRect RingBox(const QRect& cell, int band);

// Frame and ring, from the box's edge inwards, in the painter's pixels.
void PaintFrameMark(QPainter& painter, QRect box, int band);
void PaintRingMark(QPainter& painter, const QRect& box, int band);

} // namespace pelmora

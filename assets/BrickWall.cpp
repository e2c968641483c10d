/*
 * Paints a brick wall at a given scale. The pattern repeats downwards after two courses, so
 * RenderBrickRows makes one set of art rows, already stretched sideways to device pixels, and
 * BrickRowIndex picks the row for a device line. RenderBrickWall copies these rows line by line.
 */
#include "Artwork.h"

#include <algorithm>
#include <cmath>

namespace pelmora::artwork {

namespace {

// Division and remainder that round towards minus infinity, for the wall's
// pixels left of and above its origin.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// For b above zero the result runs from 0 to b - 1: a = -1, b = 10 gives -1 + 10 = 9.
int FloorMod(int a, int b) { return a - FloorDiv(a, b) * b; }

// The pixel of the art a device pixel falls in.
int ArtPixel(int device, int origin, double scale)
{
    // The tiny addition keeps a quotient that rounding left just under a whole number out of the
    // previous art pixel.
    return static_cast<int>(std::floor((device - origin) / scale + 1e-9));
}

} // namespace

int BrickRowIndex(int deviceY, int originY, double scale)
{
    const int y = ArtPixel(deviceY, originY, scale);
    return FloorMod(FloorDiv(y, BrickHeight), 2) * BrickHeight + FloorMod(y, BrickHeight);
}

QImage RenderBrickRows(int width, int originX, double scale)
{
    QImage rows(std::max(1, width), BrickRowCount, QImage::Format_RGB32);
    for (int r = 0; r < BrickRowCount; ++r) {
        auto* line = reinterpret_cast<QRgb*>(rows.scanLine(r));
        const int v = r % BrickHeight;
        const int shift = (r / BrickHeight) * (BrickWidth / 2);
        for (int xd = 0; xd < rows.width(); ++xd) {
            const int u = FloorMod(ArtPixel(xd, originX, scale) + shift, BrickWidth);
            // The larger distance past column 19 or row 2 picks the shade: u = 21, v = 3 gives
            // max(2, 1, 0) = 2.
            line[xd] = BrickShades[static_cast<std::size_t>(std::max({u - 19, v - 2, 0}))];
        }
    }
    return rows;
}

QImage RenderBrickWall(qreal dpr)
{
    const int width = static_cast<int>(std::lround(WallWidth * dpr));
    const int height = static_cast<int>(std::lround(WallHeight * dpr));
    const QImage rows = RenderBrickRows(width, 0, dpr);
    QImage wall(width, height, QImage::Format_RGB32);
    for (int yd = 0; yd < height; ++yd) {
        const auto* from = reinterpret_cast<const QRgb*>(rows.constScanLine(BrickRowIndex(yd, 0, dpr)));
        std::copy(from, from + width, reinterpret_cast<QRgb*>(wall.scanLine(yd)));
    }
    wall.setDevicePixelRatio(dpr);
    return wall;
}

} // namespace pelmora::artwork

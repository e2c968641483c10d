#include "Artwork.h"

#include <algorithm>
#include <cmath>

namespace pelmora::artwork {

namespace {

// The wall's pixels in a rectangle of device pixels.
void Paint(QImage& image, qreal dpr)
{
    for (int yd = 0; yd < image.height(); ++yd) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(yd));
        const int y = static_cast<int>(std::floor(yd / dpr));
        const int course = y / BrickHeight;
        const int v = y % BrickHeight;
        const int shift = (course % 2) * (BrickWidth / 2);
        for (int xd = 0; xd < image.width(); ++xd) {
            const int x = static_cast<int>(std::floor(xd / dpr));
            const int u = (x + shift) % BrickWidth;
            const int d = std::max({u - 19, v - 2, 0});
            line[xd] = BrickShades[d];
        }
    }
}

} // namespace

QImage RenderBrickPeriod(qreal dpr)
{
    const qreal periodWidth = BrickWidth * dpr, periodHeight = 2 * BrickHeight * dpr;
    if (periodWidth != std::floor(periodWidth) || periodHeight != std::floor(periodHeight))
        return {};
    QImage period(static_cast<int>(periodWidth), static_cast<int>(periodHeight), QImage::Format_RGB32);
    Paint(period, dpr);
    period.setDevicePixelRatio(dpr);
    return period;
}

QImage RenderBrickWall(qreal dpr)
{
    const int width = static_cast<int>(std::lround(WallWidth * dpr));
    const int height = static_cast<int>(std::lround(WallHeight * dpr));
    QImage wall(width, height, QImage::Format_RGB32);
    if (const QImage period = RenderBrickPeriod(dpr); !period.isNull()) {
        // Repeat the period rather than work out every pixel.
        for (int yd = 0; yd < height; ++yd) {
            const auto* from = reinterpret_cast<const QRgb*>(period.constScanLine(yd % period.height()));
            auto* line = reinterpret_cast<QRgb*>(wall.scanLine(yd));
            for (int xd = 0; xd < width; xd += period.width())
                std::copy(from, from + std::min(period.width(), width - xd), line + xd);
        }
    } else {
        Paint(wall, dpr);
    }
    wall.setDevicePixelRatio(dpr);
    return wall;
}

} // namespace pelmora::artwork

#include "Artwork.h"

#include <algorithm>
#include <cmath>

namespace pelmora::artwork {

QImage RenderBrickWall(qreal dpr)
{
    const int width = static_cast<int>(std::lround(WallWidth * dpr));
    const int height = static_cast<int>(std::lround(WallHeight * dpr));
    QImage wall(width, height, QImage::Format_RGB32);
    for (int yd = 0; yd < height; ++yd) {
        auto* line = reinterpret_cast<QRgb*>(wall.scanLine(yd));
        const int y = static_cast<int>(std::floor(yd / dpr));
        const int course = y / BrickHeight;
        const int v = y % BrickHeight;
        const int shift = (course % 2) * (BrickWidth / 2);
        for (int xd = 0; xd < width; ++xd) {
            const int x = static_cast<int>(std::floor(xd / dpr));
            const int u = (x + shift) % BrickWidth;
            const int d = std::max({u - 19, v - 2, 0});
            line[xd] = BrickShades[d];
        }
    }
    wall.setDevicePixelRatio(dpr);
    return wall;
}

} // namespace pelmora::artwork

#include "Artwork.h"

#include <algorithm>
#include <cmath>

namespace pelmora::artwork {

namespace {

// The shading curve: slow at both ends, nearly straight in the middle.
// Piecewise linear between these points of (s, fraction towards white).
struct ShadePoint {
    double s, f;
};
constexpr ShadePoint ShadeCurve[] = {
    {0, 0.00}, {5, 0.07}, {10, 0.16}, {20, 0.37}, {26, 0.50},
    {30, 0.58}, {40, 0.80}, {45, 0.90}, {50, 0.98},
};

int Channel(int base, double f)
{
    return std::clamp(static_cast<int>(std::lround(base + (255 - base) * f)), 0, 255);
}

// Colour of the tile pixel at (x, y), in tile pixels (fractions allowed
// for device pixels on a high-density screen).
QRgb TilePixel(QRgb base, double x, double y)
{
    const int px = static_cast<int>(std::floor(x));
    const int py = static_cast<int>(std::floor(y));
    const int last = TileSize - 1;
    if (px <= 0 || py <= 0 || px >= last || py >= last)
        return qRgb(255, 255, 255); // outer ring
    const bool frameRow = py == 1 || py == last - 1;
    const bool frameColumn = px == 1 || px == last - 1;
    if (frameRow && frameColumn)
        return qRgb(255, 255, 255); // the frame's corners stay white
    if (frameRow || frameColumn)
        return qRgb(0, 0, 0);
    const double f = TileShade((x - 2) + (y - 2));
    return qRgb(Channel(qRed(base), f), Channel(qGreen(base), f), Channel(qBlue(base), f));
}

} // namespace

double TileShade(double s)
{
    s = std::clamp(s, 0.0, 50.0);
    for (std::size_t i = 1; i < std::size(ShadeCurve); ++i) {
        const auto a = ShadeCurve[i - 1], b = ShadeCurve[i];
        if (s <= b.s)
            return a.f + (b.f - a.f) * (s - a.s) / (b.s - a.s);
    }
    return ShadeCurve[std::size(ShadeCurve) - 1].f;
}

QImage RenderBlockSheet(qreal dpr)
{
    const int width = static_cast<int>(std::lround(SheetWidth * dpr));
    const int height = static_cast<int>(std::lround(SheetHeight * dpr));
    QImage sheet(width, height, QImage::Format_RGB32);
    for (int yd = 0; yd < height; ++yd) {
        auto* line = reinterpret_cast<QRgb*>(sheet.scanLine(yd));
        const double y = yd / dpr;
        for (int xd = 0; xd < width; ++xd) {
            const double x = xd / dpr;
            const int tile = std::min(static_cast<int>(std::floor(x)) / TilePitch, TileCount - 1);
            const double tx = x - tile * TilePitch;
            line[xd] = tx >= TileSize ? SheetGapColour : TilePixel(BlockColours[tile], tx, y);
        }
    }
    sheet.setDevicePixelRatio(dpr);
    return sheet;
}

} // namespace pelmora::artwork

#include "Artwork.h"

#include <QPainter>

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

// Marks the tile's white outer ring and the frame's white corners, which an
// icon leaves transparent.
constexpr QRgb Ring = qRgba(255, 255, 255, 0);

// Colour of the device pixel (dx, dy) of a tile width x height device
// pixels whose ring and frame are line pixels wide. At a whole device pixel
// ratio and a square tile this is the tile pixel (dx, dy) / ratio of the
// 30-pixel art.
QRgb TileDevicePixel(QRgb base, int dx, int dy, int width, int height, int line)
{
    const auto ring = [&](int d, int size) { return d < line || d >= size - line; };
    const auto frame = [&](int d, int size) {
        return (d >= line && d < 2 * line) || (d >= size - 2 * line && d < size - line);
    };
    if (ring(dx, width) || ring(dy, height))
        return Ring;
    if (frame(dx, width) && frame(dy, height))
        return Ring; // the frame's corners stay white
    if (frame(dx, width) || frame(dy, height))
        return qRgb(0, 0, 0);
    const double toTileX = double(TileSize) / width, toTileY = double(TileSize) / height;
    const double f = TileShade((dx * toTileX - 2) + (dy * toTileY - 2));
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

namespace {

// Tile k, width x height device pixels, into image at (left, 0).
void PaintTile(QImage& image, int left, int k, int width, int height, double scale, bool symbols)
{
    const int line = TileLineWidth(scale);
    for (int dy = 0; dy < height; ++dy) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(dy)) + left;
        for (int dx = 0; dx < width; ++dx)
            row[dx] = TileDevicePixel(BlockColours[static_cast<std::size_t>(k)], dx, dy, width, height, line)
                      | 0xFF000000;
    }
    if (symbols) {
        // In the middle of the interior, half a tile across.
        QPainter painter(&image);
        const double mark = std::min(width, height) * 0.56;
        const QRectF box(left + (width - mark) / 2, (height - mark) / 2, mark, mark);
        DrawSymbol(painter, k, box, std::max(1.0, 1.25 * scale));
    }
}

} // namespace

QImage RenderBlockSheet(qreal dpr, bool symbols)
{
    const int size = TileDeviceSize(dpr);
    const int width = std::max(DevicePosition(SheetWidth, dpr), TileDeviceLeft(TileCount - 1, dpr) + size);
    QImage sheet(width, size, QImage::Format_RGB32);
    sheet.fill(SheetGapColour);
    for (int k = 0; k < TileCount; ++k)
        PaintTile(sheet, TileDeviceLeft(k, dpr), k, size, size, dpr, symbols);
    sheet.setDevicePixelRatio(dpr);
    return sheet;
}

QImage RenderTileStrip(QSize tile, double scale, bool symbols)
{
    QImage strip(TileCount * tile.width(), tile.height(), QImage::Format_RGB32);
    for (int k = 0; k < TileCount; ++k)
        PaintTile(strip, k * tile.width(), k, tile.width(), tile.height(), scale, symbols);
    return strip;
}

QImage RenderTileIcon(int colour, int size)
{
    QImage tile(size, size, QImage::Format_ARGB32);
    const QRgb base = BlockColours[static_cast<std::size_t>(std::clamp(colour, 0, TileCount - 1))];
    const int line = TileLineWidth(size / double(TileSize));
    for (int dy = 0; dy < size; ++dy) {
        auto* row = reinterpret_cast<QRgb*>(tile.scanLine(dy));
        for (int dx = 0; dx < size; ++dx) {
            const QRgb c = TileDevicePixel(base, dx, dy, size, size, line);
            row[dx] = c == Ring ? qRgba(0, 0, 0, 0) : c;
        }
    }
    return tile;
}

QImage RenderIcon(int size)
{
    if (size < 48)
        return RenderTileIcon(1, size);
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    const int colours[4] = {1, 2, 5, 3}; // blue, yellow, red, green
    const int half = size / 2;
    for (int i = 0; i < 4; ++i)
        p.drawImage(QPoint((i % 2) * half, (i / 2) * half), RenderTileIcon(colours[i], half));
    return icon;
}

} // namespace pelmora::artwork

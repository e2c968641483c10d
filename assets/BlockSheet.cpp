#include "Artwork.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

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

// A tile's shape, the same for every colour: for each device pixel of a
// tile width x height device pixels whose ring and frame are line pixels
// wide, which of its shades it shows. A shade is a fraction towards white,
// or RingPixel / FramePixel. A tile of a large window has tens of thousands
// of pixels but a few hundred shades (the shading runs along the diagonal):
// each colour works out each shade once. At a whole device pixel ratio and
// a square tile pixel (dx, dy) is the tile pixel (dx, dy) / ratio of the
// 30-pixel art.
constexpr double RingPixel = -1, FramePixel = -2;

struct TileShape {
    std::vector<double> shades;
    std::vector<std::uint32_t> pixels; // row by row, an index into shades

    TileShape(int width, int height, int line)
    {
        const auto ring = [&](int d, int size) { return d < line || d >= size - line; };
        const auto frame = [&](int d, int size) {
            return (d >= line && d < 2 * line) || (d >= size - 2 * line && d < size - line);
        };
        const double toTileX = double(TileSize) / width, toTileY = double(TileSize) / height;
        std::unordered_map<std::uint64_t, std::uint32_t> seen; // a shade's bits: its index
        const auto indexOf = [&](double shade) {
            const auto [at, added] = seen.try_emplace(std::bit_cast<std::uint64_t>(shade), std::uint32_t(shades.size()));
            if (added)
                shades.push_back(shade);
            return at->second;
        };
        pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int dy = 0; dy < height; ++dy)
            for (int dx = 0; dx < width; ++dx) {
                if (ring(dx, width) || ring(dy, height))
                    pixels.push_back(indexOf(RingPixel));
                else if (frame(dx, width) && frame(dy, height))
                    pixels.push_back(indexOf(RingPixel)); // the frame's corners stay white
                else if (frame(dx, width) || frame(dy, height))
                    pixels.push_back(indexOf(FramePixel));
                else
                    pixels.push_back(indexOf(TileShade((dx * toTileX - 2) + (dy * toTileY - 2))));
            }
    }
};

// The colour of a pixel of the shape in a tile of colour base.
QRgb TilePixel(QRgb base, double shade)
{
    if (shade == RingPixel)
        return Ring;
    if (shade == FramePixel)
        return qRgb(0, 0, 0);
    return qRgb(Channel(qRed(base), shade), Channel(qGreen(base), shade), Channel(qBlue(base), shade));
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
void PaintTile(QImage& image, int left, int k, const TileShape& shape, int width, int height, double scale,
               bool symbols)
{
    const QRgb base = BlockColours[static_cast<std::size_t>(k)];
    std::vector<QRgb> colours;
    colours.reserve(shape.shades.size());
    for (double shade : shape.shades)
        colours.push_back(TilePixel(base, shade) | 0xFF000000);
    auto from = shape.pixels.begin();
    for (int dy = 0; dy < height; ++dy) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(dy)) + left;
        for (int dx = 0; dx < width; ++dx, ++from)
            row[dx] = colours[*from];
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
    const TileShape shape(size, size, TileLineWidth(dpr));
    for (int k = 0; k < TileCount; ++k)
        PaintTile(sheet, TileDeviceLeft(k, dpr), k, shape, size, size, dpr, symbols);
    sheet.setDevicePixelRatio(dpr);
    return sheet;
}

QImage RenderTileStrip(QSize tile, double scale, bool symbols)
{
    QImage strip(TileCount * tile.width(), tile.height(), QImage::Format_RGB32);
    const TileShape shape(tile.width(), tile.height(), TileLineWidth(scale));
    for (int k = 0; k < TileCount; ++k)
        PaintTile(strip, k * tile.width(), k, shape, tile.width(), tile.height(), scale, symbols);
    return strip;
}

QImage RenderTileIcon(int colour, int size)
{
    QImage tile(size, size, QImage::Format_ARGB32);
    const QRgb base = BlockColours[static_cast<std::size_t>(std::clamp(colour, 0, TileCount - 1))];
    const TileShape shape(size, size, TileLineWidth(size / double(TileSize)));
    auto from = shape.pixels.begin();
    for (int dy = 0; dy < size; ++dy) {
        auto* row = reinterpret_cast<QRgb*>(tile.scanLine(dy));
        for (int dx = 0; dx < size; ++dx, ++from) {
            const QRgb c = TilePixel(base, shape.shades[*from]);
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

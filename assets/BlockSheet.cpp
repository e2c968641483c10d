#include "Artwork.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// base + (255 - base) * f to the nearest whole number, halves away from
// zero, as std::lround would give it (the value is never negative; its
// fraction is exact), without a call into the maths library: the table of
// shades below asks for it some 100,000 times.
int Channel(int base, double f)
{
    const double value = base + (255 - base) * f;
    const auto whole = static_cast<int>(value);
    return std::clamp(value - whole >= 0.5 ? whole + 1 : whole, 0, 255);
}

// Marks the tile's white outer ring and the frame's white corners, which an
// icon leaves transparent.
constexpr QRgb Ring = qRgba(255, 255, 255, 0);

// The colour of a tile of colour base at a shade f (a fraction towards
// white).
QRgb ShadedPixel(QRgb base, double f)
{
    return qRgb(Channel(qRed(base), f), Channel(qGreen(base), f), Channel(qBlue(base), f));
}

// Every tile colour at every shade, worked out once. Each channel of each
// colour is a step function of the shade (the arithmetic never decreases
// as f grows), so the shades between two adjacent steps of any of the 21
// channels give all seven colours alike: a class. A tile's pixel needs only
// its shade's class: a large tile whose sides differ has a different shade
// at nearly every pixel, but there are a few thousand classes at most.
class ShadeClasses {
public:
    static const ShadeClasses& Get()
    {
        static const ShadeClasses classes;
        return classes;
    }

    // The class of shade f (0 <= f <= 1): from the class where f's bucket
    // starts, past the few steps inside the bucket.
    std::uint32_t Of(double f) const
    {
        const auto bucket = static_cast<std::size_t>(f * Buckets); // exact: a power of two
        std::uint32_t c = bucketStart_[bucket];
        while (c < steps_.size() && steps_[c] <= f)
            ++c;
        return c;
    }
    // Tile k's colour in class c; RingClass and FrameClass are the ring's
    // and the frame's.
    QRgb Colour(std::uint32_t c, int k) const { return colours_[c * TileCount + static_cast<std::uint32_t>(k)]; }
    std::uint32_t RingClass() const { return static_cast<std::uint32_t>(steps_.size() + 1); }
    std::uint32_t FrameClass() const { return static_cast<std::uint32_t>(steps_.size() + 2); }

private:
    ShadeClasses()
    {
        // Where each channel's value first reaches each of its values: the
        // least f, found from where the arithmetic says it is, a few
        // doubles either way at most.
        for (QRgb colour : BlockColours)
            for (int base : {qRed(colour), qGreen(colour), qBlue(colour)})
                for (int value = Channel(base, 0.0) + 1; value <= Channel(base, 1.0); ++value) {
                    double f = (value - 0.5 - base) / (255 - base);
                    while (Channel(base, f) < value)
                        f = std::nextafter(f, 2.0);
                    while (f > 0 && Channel(base, std::nextafter(f, 0.0)) >= value)
                        f = std::nextafter(f, 0.0);
                    steps_.push_back(f);
                }
        std::sort(steps_.begin(), steps_.end());
        steps_.erase(std::unique(steps_.begin(), steps_.end()), steps_.end());
        bucketStart_.resize(Buckets + 1);
        for (std::size_t b = 0, c = 0; b <= Buckets; ++b) {
            const double start = double(b) / Buckets;
            while (c < steps_.size() && steps_[c] <= start)
                ++c;
            bucketStart_[b] = static_cast<std::uint32_t>(c);
        }
        colours_.reserve((steps_.size() + 3) * TileCount);
        for (std::size_t c = 0; c <= steps_.size(); ++c)
            for (QRgb base : BlockColours)
                colours_.push_back(ShadedPixel(base, c == 0 ? 0.0 : steps_[c - 1]));
        for (int k = 0; k < TileCount; ++k)
            colours_.push_back(Ring);
        for (int k = 0; k < TileCount; ++k)
            colours_.push_back(qRgb(0, 0, 0));
    }

    // Shades in [b / Buckets, (b + 1) / Buckets) start at class
    // bucketStart_[b]; a few thousand steps fall into 16,384 buckets.
    static constexpr std::size_t Buckets = 1 << 14;

    std::vector<double> steps_;
    std::vector<std::uint32_t> bucketStart_;
    std::vector<QRgb> colours_; // TileCount for each class
};

// A tile's shape, the same for every colour: for each device pixel of a
// tile width x height device pixels whose ring and frame are line pixels
// wide, the class of its shade (or the ring's or the frame's). At a whole
// device pixel ratio and a square tile pixel (dx, dy) is the tile pixel
// (dx, dy) / ratio of the 30-pixel art.
struct TileShape {
    std::vector<std::uint32_t> pixels; // row by row

    TileShape(int width, int height, int line)
    {
        const ShadeClasses& classes = ShadeClasses::Get();
        // Each column and row: in the ring, in the frame, or inside.
        enum Band : unsigned char { Inside, InRing, InFrame };
        const auto bands = [line](int size) {
            std::vector<Band> band(static_cast<std::size_t>(size), Inside);
            for (int d = 0; d < size; ++d)
                if (d < line || d >= size - line)
                    band[static_cast<std::size_t>(d)] = InRing;
                else if (d < 2 * line || d >= size - 2 * line)
                    band[static_cast<std::size_t>(d)] = InFrame;
            return band;
        };
        const std::vector<Band> columns = bands(width), rows = bands(height);
        // Where each column and row falls on the 30-pixel art, less the ring
        // and frame; a pixel's shade runs with the sum.
        const double toTileX = double(TileSize) / width, toTileY = double(TileSize) / height;
        std::vector<double> across(static_cast<std::size_t>(width));
        for (int dx = 0; dx < width; ++dx)
            across[static_cast<std::size_t>(dx)] = dx * toTileX - 2;
        const std::uint32_t ring = classes.RingClass(), frame = classes.FrameClass();
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        auto to = pixels.begin();
        for (int dy = 0; dy < height; ++dy) {
            const Band rowBand = rows[static_cast<std::size_t>(dy)];
            const double down = dy * toTileY - 2;
            for (int dx = 0; dx < width; ++dx, ++to) {
                const Band columnBand = columns[static_cast<std::size_t>(dx)];
                if (rowBand == InRing || columnBand == InRing)
                    *to = ring;
                else if (rowBand == InFrame && columnBand == InFrame)
                    *to = ring; // the frame's corners stay white
                else if (rowBand == InFrame || columnBand == InFrame)
                    *to = frame;
                else
                    *to = classes.Of(TileShade(across[static_cast<std::size_t>(dx)] + down));
            }
        }
    }
};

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
    const ShadeClasses& classes = ShadeClasses::Get();
    auto from = shape.pixels.begin();
    for (int dy = 0; dy < height; ++dy) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(dy)) + left;
        for (int dx = 0; dx < width; ++dx, ++from)
            row[dx] = classes.Colour(*from, k) | 0xFF000000;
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
    const int k = std::clamp(colour, 0, TileCount - 1);
    const ShadeClasses& classes = ShadeClasses::Get();
    const TileShape shape(size, size, TileLineWidth(size / double(TileSize)));
    auto from = shape.pixels.begin();
    for (int dy = 0; dy < size; ++dy) {
        auto* row = reinterpret_cast<QRgb*>(tile.scanLine(dy));
        for (int dx = 0; dx < size; ++dx, ++from) {
            const QRgb c = classes.Colour(*from, k);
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

#pragma once

#include "GameRules.h"

#include <QColor>
#include <QImage>
#include <QSize>

class QPainter;

#include <algorithm>
#include <array>
#include <cmath>

// The game's two pictures, drawn by code at start-up. Both are rendered at
// the given device pixel ratio, so a high-density screen gets a sharp image
// rather than an enlarged one; at ratio 1 they are exactly the game's
// 1:1 pixel art.
namespace pelmora::artwork {

// Block sheet: seven tiles of a board cell's size (30 x 30) side by side,
// one pixel apart.
inline constexpr int TileSize = rules::CellPixels;
inline constexpr int TilePitch = 31;
inline constexpr int TileCount = 7;
inline constexpr int SheetWidth = TileCount * TilePitch - 1; // 216
inline constexpr int SheetHeight = TileSize;
inline constexpr QRgb SheetGapColour = qRgb(64, 0, 255);

// Base colour of each block, by colour index.
inline constexpr std::array<QRgb, TileCount> BlockColours{
    qRgb(0, 0, 0),      // black
    qRgb(0, 0, 255),    // blue
    qRgb(249, 244, 0),  // yellow
    qRgb(0, 176, 59),   // green
    qRgb(146, 0, 123),  // purple
    qRgb(223, 0, 41),   // red
    qRgb(91, 55, 20),   // brown
};

// Logical pixels to device pixels, the same way for every picture at every
// device pixel ratio: a position rounds to the nearest device pixel, a
// length rounds down. So a tile placed at each of two positions one tile
// apart never overlaps the next, and every tile is the same size, whatever
// fraction the ratio has.
inline int DevicePosition(double logical, qreal dpr) { return static_cast<int>(std::lround(logical * dpr)); }
inline int DeviceLength(double logical, qreal dpr) { return static_cast<int>(std::floor(logical * dpr + 1e-9)); }

// A tile's size in device pixels, and where tile k starts in the sheet.
inline int TileDeviceSize(qreal dpr) { return DeviceLength(TileSize, dpr); }
inline int TileDeviceLeft(int k, qreal dpr) { return DevicePosition(TilePitch * k, dpr); }
// The width of a tile's white ring and of its black frame, in device
// pixels: whole pixels, the same on every side.
inline int TileLineWidth(qreal dpr) { return std::max(1, static_cast<int>(std::lround(dpr))); }

// How far an interior pixel has moved from the base colour towards white,
// by s = (x - 2) + (y - 2) in tile pixels, 0..50 (fractions allowed).
double TileShade(double s);

// The seven tiles, each TileDeviceSize wide at TileDeviceLeft, the rest in
// the gap colour; at ratio 1, exactly the game's pixel art. With symbols,
// each tile also carries its colour's mark (DrawSymbol).
QImage RenderBlockSheet(qreal devicePixelRatio = 1.0, bool symbols = false);

// The seven tiles side by side, each of the given size in device pixels,
// with no gap between them, for a board drawn at scale device pixels per
// pixel of the art (the ring, the frame and the marks take their widths
// from the scale, so that tiles a pixel apart in size look alike). At a
// whole scale and a side of 30 x scale, each tile is the block sheet's.
QImage RenderTileStrip(QSize tile, double scale, bool symbols = false);

// Marks that tell the seven colours apart by shape alone, for players who
// cannot tell them by colour: circle (black), square (blue), triangle
// (yellow), diamond (green), plus (purple), cross (red), star (brown).
// White with a black outline, so that they show on the whole of a tile's
// gradient. Drawn centred in box, in the painter's own pixels.
void DrawSymbol(QPainter& painter, int colour, const QRectF& box, qreal outline);

// One tile of the given colour, size device pixels square, for icons: its
// white outer ring (and the frame's white corners) left transparent.
QImage RenderTileIcon(int colour, int size);

// The game's icon, size pixels square: four tiles two by two (one tile
// below 48 pixels), each drawn at its size, transparent around them.
QImage RenderIcon(int size);

// Brick wall behind the window.
inline constexpr int WallWidth = 520;
inline constexpr int WallHeight = 350;
inline constexpr int BrickWidth = 24;
inline constexpr int BrickHeight = 7;
inline constexpr std::array<QRgb, 5> BrickShades{
    qRgb(159, 80, 0), // face
    qRgb(149, 74, 0),
    qRgb(138, 69, 0),
    qRgb(128, 64, 0),
    qRgb(170, 85, 0), // joint
};

// The whole wall, WallWidth x WallHeight, in device pixels.
QImage RenderBrickWall(qreal devicePixelRatio = 1.0);

// A wall of any size at any scale (device pixels per pixel of the art) is
// made of BrickRowCount distinct rows, one for each row of a course in
// courses of either offset. RenderBrickRows draws them, width device pixels
// wide, for a wall whose art starts at device column originX (columns left
// of it continue the wall); BrickRowIndex says which of them device row
// deviceY shows when the art starts at device row originY.
inline constexpr int BrickRowCount = 2 * BrickHeight;
QImage RenderBrickRows(int width, int originX, double scale);
int BrickRowIndex(int deviceY, int originY, double scale);

} // namespace pelmora::artwork

#pragma once

#include <QColor>
#include <QImage>

#include <array>

// The game's two pictures, drawn by code at start-up. Both are rendered at
// the given device pixel ratio, so a high-density screen gets a sharp image
// rather than an enlarged one; at ratio 1 they are exactly the game's
// 1:1 pixel art.
namespace pelmora::artwork {

// Block sheet: seven 30 x 30 tiles side by side, one pixel apart.
inline constexpr int TileSize = 30;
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

// How far an interior pixel has moved from the base colour towards white,
// by s = (x - 2) + (y - 2) in tile pixels, 0..50 (fractions allowed).
double TileShade(double s);

QImage RenderBlockSheet(qreal devicePixelRatio = 1.0);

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

QImage RenderBrickWall(qreal devicePixelRatio = 1.0);

} // namespace pelmora::artwork

#pragma once

// Where the window's elements sit and how the falling chain caption moves:
// twips of the drawing area, as the game was designed.
namespace pelmora::layout {

constexpr double AreaWidth = 7680, AreaHeight = 4785;
// The chain caption starts at MessageTop and falls by a growing step, one
// more FallIncrement each tick, until it passes MessageBottom.
constexpr double MessageLeft = 3240, MessageTop = 3000, MessageBottom = 4500, FallIncrement = 15;
constexpr int MessageTimerMs = 50;
constexpr double LabelPointSize = 14.25, BoxPointSize = 12, DealPointSize = 10.5;

} // namespace pelmora::layout

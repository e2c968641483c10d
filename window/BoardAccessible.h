#pragma once

class QObject;
class QAccessibleInterface;
class QString;

namespace pelmora {

// The board as screen readers see it, through Qt's accessibility (AT-SPI on
// Linux): a table of 10 x 10 cells, each named by what it shows and where
// ("青、3列5行"), each with a press action that clears it as a click does;
// the keyboard cursor is the focused cell. Installed once as a factory for
// the board's drawing area.
void InstallBoardAccessibility();

// The name a cell is read out by.
QString CellName(int column, int row, int colour);

} // namespace pelmora

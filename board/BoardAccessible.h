#pragma once

class QObject;
class QPoint;
class QPointF;
class QRect;
class QString;
class QWidget;

namespace pelmora {

// What the board's accessible table reads of the board and asks of it, in
// the board's drawing area's logical pixels.
class BoardSource {
public:
    virtual ~BoardSource() = default;
    // A colour index, or -1 for white.
    virtual int ShownCell(int column, int row) const = 0;
    virtual bool CursorShown() const = 0;
    virtual int CursorColumn() const = 0;
    virtual int CursorRow() const = 0;
    // The colour of the block cleared under the cursor since it came to its
    // cell, or -1.
    virtual int ClearedUnderCursor() const = 0;
    virtual QRect CellRect(int column, int row) const = 0;
    // The cell under a point, or (0, 0).
    virtual QPoint CellAt(QPointF logical) const = 0;
    // Presses the cell as a left click in its middle does.
    virtual void PressCellLikeAClick(int column, int row) = 0;
};

// The board as screen readers see it, through Qt's accessibility (AT-SPI on
// Linux): a table of 10 x 10 cells, each named by what it shows and where
// ("青、3列5行"), each with a press action that clears it as a click does;
// the keyboard cursor is the focused cell. board is the board's drawing
// area, source what it shows; both must outlive nothing of the other (the
// table is gone with the widget).
void MakeBoardAccessible(QWidget* board, BoardSource* source);

// A widget a screen reader reads as a notification: its name, when it is
// said to show, is what the game announces.
void MakeAnnouncer(QWidget* announcer);

// The name a cell is read out by: by what it shows, or, for the cell
// under the cursor whose block it has just cleared, by that block
// ("赤を消去、3列5行"), so that a screen reader that reads the cursor's
// cell late, after the clear, still says what the player moved to.
QString CellName(int column, int row, int colour, int justCleared = -1);

} // namespace pelmora

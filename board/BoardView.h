#pragma once

#include "BoardAccessible.h"
#include "GameRules.h"
#include "TileCache.h"
#include "WindowGeometry.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <functional>

class QPainter;

namespace pelmora {

class PictureSurface;

// The board and the chain preview as drawn: the tiles at the window's size,
// what each cell shows (for screen readers, and to draw it all again at
// another size), and the keyboard cursor. A press, from the mouse, a key or
// a screen reader, is turned into a cell here and handed on.
class BoardView : public BoardSource {
public:
    // board and preview: the surfaces drawn on; geometry: the window's, as
    // it changes; press: where presses go, as a cell ((0, 0) off the board).
    BoardView(PictureSurface* board, PictureSurface* preview, const WindowGeometry& geometry,
              std::function<void(QPoint cell)> press);

    // What the rules show.
    void DrawTile(int column, int row, int colour);
    void BlankCell(int column, int row);
    void ShowChainColour(int colour);

    // The colour-vision marks on the tiles.
    bool Symbols() const { return symbols_; }
    void SetSymbols(bool on);
    // Everything drawn again, at the geometry's size and with the marks as
    // they are now.
    void Redraw();

    // A mouse press at a point of the board's drawing area, in logical
    // pixels: the mouse takes over from the keyboard and the cursor hides.
    void MousePress(QPointF logical);
    // An arrow key shows the cursor, then moves it; Space, Return and Enter
    // press the cell under it once it shows. True when the key was used.
    bool Key(int key);
    // The press being handed on came from the mouse (not the keyboard or a
    // screen reader, whose cursor has said the block already).
    bool PressByPointer() const { return pressByPointer_; }
    // The cursor shown on a cell (a hint), where the keys go on from.
    void MoveCursorTo(int column, int row);
    // The hint's own mark on a cell, a ring where the cursor is a frame:
    // it stays where it is when the cursor moves on, until cleared.
    void ShowHint(int column, int row);
    void ClearHint();
    bool HintShown() const { return hintColumn_ > 0; }
    QPoint HintCell() const { return {hintColumn_, hintRow_}; }

    // BoardSource.
    int ShownCell(int column, int row) const override { return shown_[Index(column, row)]; }
    bool CursorShown() const override { return cursorShown_; }
    int CursorColumn() const override { return cursorColumn_; }
    int CursorRow() const override { return cursorRow_; }
    int ClearedUnderCursor() const override { return clearedUnderCursor_; }
    QRect CellRect(int column, int row) const override;
    QPoint CellAt(QPointF logical) const override;
    void PressCellLikeAClick(int column, int row) override;

    static bool OnBoard(int column, int row)
    {
        return column >= 1 && column <= rules::BoardSize && row >= 1 && row <= rules::BoardSize;
    }

private:
    static std::size_t Index(int column, int row)
    {
        return static_cast<std::size_t>((row - 1) * rules::BoardSize + (column - 1));
    }
    void ShowCell(int column, int row, int colour);
    void PaintBoard(QPainter& painter, const QRect& device);
    void PaintPreview(QPainter& painter, const QRect& device);
    void ShowCursor();
    void PlaceCursor();
    void PlaceHint();

    PictureSurface* board_;
    PictureSurface* preview_;
    const WindowGeometry& geometry_;
    std::function<void(QPoint)> press_;

    TileCache tiles_;
    bool symbols_ = false;
    std::array<int, rules::BlocksPerGame> shown_;
    int previewColour_ = -1; // none before the first chain
    int cursorColumn_ = 1, cursorRow_ = 1;
    bool cursorShown_ = false;
    int clearedUnderCursor_ = -1;
    int hintColumn_ = 0, hintRow_ = 0; // 0: none
    bool pressByPointer_ = false;
};

} // namespace pelmora

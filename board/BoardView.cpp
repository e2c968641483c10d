#include "BoardView.h"

#include "CellMarks.h"
#include "PictureSurface.h"
#include "BoardTexts.h"

#include <QAccessible>
#include <QColor>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace pelmora {

BoardView::BoardView(PictureSurface* board, PictureSurface* preview, const WindowGeometry& geometry,
                     std::function<void(QPoint cell)> press)
    : board_(board), preview_(preview), geometry_(geometry), press_(std::move(press))
{
    shown_.fill(-1);
    board_->SetPicture([this](QPainter& painter, const QRect& device) { PaintBoard(painter, device); });
    preview_->SetPicture([this](QPainter& painter, const QRect& device) { PaintPreview(painter, device); });
}

// A hint is for the position it was given in: any block dealt or cleared
// takes it away (the next deal, the next clear, the end).
void BoardView::DrawTile(int column, int row, int colour)
{
    ClearHint();
    clearedUnderCursor_ = -1;
    ShowCell(column, row, colour);
}

void BoardView::BlankCell(int column, int row)
{
    ClearHint();
    if (cursorShown_ && column == cursorColumn_ && row == cursorRow_ && OnBoard(column, row))
        clearedUnderCursor_ = shown_[Index(column, row)];
    ShowCell(column, row, -1);
}

// The board as the cells show it: each cell its tile or white, and white
// around the grid. The tiles are drawn at a size when it first shows one,
// not at start-up: the window's first frame shows none.
void BoardView::PaintBoard(QPainter& painter, const QRect& device)
{
    const int side = geometry_.Edge(rules::BoardSize);
    for (const QRect& part : QRegion(device) - QRegion(0, 0, side, side))
        painter.fillRect(part, Qt::white);
    tiles_.Use(geometry_.PictureScale(), symbols_);
    for (int row = 1; row <= rules::BoardSize; ++row)
        for (int column = 1; column <= rules::BoardSize; ++column) {
            const QRect cell = geometry_.CellRect(column, row);
            if (!cell.intersects(device))
                continue;
            if (const int colour = shown_[Index(column, row)]; colour >= 0)
                painter.drawImage(cell.topLeft(), tiles_.Strip(cell.size()),
                                  QRect(QPoint(colour * cell.width(), 0), cell.size()));
            else
                painter.fillRect(cell, Qt::white);
        }
}

void BoardView::PaintPreview(QPainter& painter, const QRect& device)
{
    const bool shown = previewColour_ >= 0;
    const QRect tile = geometry_.PreviewRect();
    for (const QRect& part : QRegion(device) - QRegion(shown ? tile : QRect()))
        painter.fillRect(part, Qt::white);
    if (shown && tile.intersects(device)) {
        tiles_.Use(geometry_.PictureScale(), symbols_);
        painter.drawImage(tile.topLeft(), tiles_.Strip(tile.size()),
                          QRect(QPoint(previewColour_ * tile.width(), 0), tile.size()));
    }
}

// A cell whose content changes tells screen readers so: its name is what it
// shows.
void BoardView::ShowCell(int column, int row, int colour)
{
    int& shown = shown_[Index(column, row)];
    if (shown == colour)
        return;
    shown = colour;
    board_->PictureChanged(geometry_.CellRect(column, row));
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent changed(board_->client(), QAccessible::NameChanged);
    changed.setChild(static_cast<int>(Index(column, row)));
    QAccessible::updateAccessibility(&changed);
}

void BoardView::ShowChainColour(int colour)
{
    if (colour != previewColour_)
        preview_->PictureChanged(geometry_.PreviewRect());
    previewColour_ = colour;
    preview_->setAccessibleName(wtexts::ChainPreviewName.arg(wtexts::ColourName(colour, wtexts::NoChainColour)));
}

void BoardView::SetSymbols(bool on)
{
    symbols_ = on;
    Redraw();
}

void BoardView::Redraw()
{
    board_->client()->update();
    preview_->client()->update();
    if (cursorShown_)
        PlaceCursor();
    if (HintShown())
        PlaceHint();
}

QRect BoardView::CellRect(int column, int row) const { return geometry_.ToLogical(geometry_.CellRect(column, row)); }

QPoint BoardView::CellAt(QPointF logical) const
{
    const qreal dpr = geometry_.DevicePixelRatio();
    const int column = geometry_.CellAt(logical.x() * dpr), row = geometry_.CellAt(logical.y() * dpr);
    return column > 0 && row > 0 ? QPoint(column, row) : QPoint();
}

void BoardView::MousePress(QPointF logical)
{
    cursorShown_ = false;
    clearedUnderCursor_ = -1;
    board_->ClearMarker();
    // The press lands in the cell drawn under it, whatever the scale; off
    // the board it clears nothing.
    pressByPointer_ = true;
    press_(CellAt(logical));
    pressByPointer_ = false;
}

void BoardView::PressCellLikeAClick(int column, int row) { press_(OnBoard(column, row) ? QPoint(column, row) : QPoint()); }

void BoardView::MoveCursorTo(int column, int row)
{
    if (!OnBoard(column, row))
        return;
    cursorColumn_ = column;
    cursorRow_ = row;
    cursorShown_ = true;
    ShowCursor();
}

void BoardView::ShowHint(int column, int row)
{
    if (!OnBoard(column, row))
        return;
    hintColumn_ = column;
    hintRow_ = row;
    PlaceHint();
}

void BoardView::ClearHint()
{
    hintColumn_ = hintRow_ = 0;
    board_->ClearRing();
}

void BoardView::PlaceHint()
{
    const int band = MarkBand(geometry_.PictureScale());
    board_->SetRing(RingBox(geometry_.CellRect(hintColumn_, hintRow_), band), band);
}

bool BoardView::Key(int key)
{
    int dc = 0, dr = 0;
    switch (key) {
    case Qt::Key_Left: dc = -1; break;
    case Qt::Key_Right: dc = 1; break;
    case Qt::Key_Up: dr = -1; break;
    case Qt::Key_Down: dr = 1; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!cursorShown_)
            break; // first show where the press would land
        PressCellLikeAClick(cursorColumn_, cursorRow_);
        return true;
    default:
        return false;
    }
    // The first key only shows the cursor where it is; later ones move it,
    // stopping at the board's edges.
    if (cursorShown_) {
        cursorColumn_ = std::clamp(cursorColumn_ + dc, 1, rules::BoardSize);
        cursorRow_ = std::clamp(cursorRow_ + dr, 1, rules::BoardSize);
    }
    cursorShown_ = true;
    ShowCursor();
    return true;
}

void BoardView::ShowCursor()
{
    clearedUnderCursor_ = -1; // the cursor on a cell anew
    PlaceCursor();
    // A screen reader follows the cursor: it is the focused cell.
    QAccessibleEvent focus(board_->client(), QAccessible::Focus);
    focus.setChild(static_cast<int>(Index(cursorColumn_, cursorRow_)));
    QAccessible::updateAccessibility(&focus);
}

void BoardView::PlaceCursor()
{
    // Wider than the tile's own ring and frame, which it covers.
    board_->SetMarker(geometry_.CellRect(cursorColumn_, cursorRow_), MarkBand(geometry_.PictureScale()));
}

} // namespace pelmora

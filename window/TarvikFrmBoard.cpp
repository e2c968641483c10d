// The board and the boxes beside it: presses by mouse, keyboard and screen
// reader, the keyboard cursor, and drawing what the rules show.

#include "TarvikFrm.h"

#include "Artwork.h"
#include "PictureSurface.h"
#include "BrickWallArea.h"
#include "OwnLook.h"
#include "Twips.h"
#include "TwipsLabel.h"
#include "WindowTexts.h"

#include <QAccessible>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cmath>

namespace pelmora {

namespace {

// The width of each of the cursor's two bands, in pixels of the design.
constexpr double CursorBand = 2;

} // namespace

void TarvikFrm::GamePic_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, double x, double y)
{
    // The press lands in the cell drawn under it, whatever the scale; off
    // the board it clears nothing.
    const twips::Scale s = geometry_.Scale();
    PressBoardCell(CellAt(QPointF(x / s.x, y / s.y)));
}

// Every press on the board, by mouse, key or screen reader, once it is a
// cell ((0, 0) off the board).
void TarvikFrm::PressBoardCell(QPoint cell)
{
    if (CommandsHeld())
        return;
    NotePress(cell.x(), cell.y());
    if (cell.x() > 0 && cell.y() > 0)
        core_.PressBlock(cell.x(), cell.y());
    SpeakPress();
    StoreChangedFields(); // the hundredth block may have set a high score
}

QRect TarvikFrm::CellRect(int column, int row) const { return geometry_.ToLogical(geometry_.CellRect(column, row)); }

QPoint TarvikFrm::CellAt(QPointF logical) const
{
    const qreal dpr = geometry_.DevicePixelRatio();
    const int column = geometry_.CellAt(logical.x() * dpr), row = geometry_.CellAt(logical.y() * dpr);
    return column > 0 && row > 0 ? QPoint(column, row) : QPoint();
}

bool TarvikFrm::GamePic_KeyDown(int key)
{
    if (CommandsHeld())
        return false;
    int dc = 0, dr = 0;
    switch (key) {
    case Qt::Key_Left: dc = -1; break;
    case Qt::Key_Right: dc = 1; break;
    case Qt::Key_Up: dr = -1; break;
    case Qt::Key_Down: dr = 1; break;
    case Qt::Key_S:
        // Changes nothing: says where the game stands.
        Speak(StatusText());
        return true;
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

void TarvikFrm::PressCellLikeAClick(int column, int row)
{
    PressBoardCell(OnBoard(column, row) ? QPoint(column, row) : QPoint());
}

void TarvikFrm::ShowCursor()
{
    PlaceCursor();
    // A screen reader follows the cursor: it is the focused cell.
    QAccessibleEvent focus(GamePic->client(), QAccessible::Focus);
    focus.setChild((cursorRow_ - 1) * rules::BoardSize + (cursorColumn_ - 1));
    QAccessible::updateAccessibility(&focus);
}

void TarvikFrm::PlaceCursor()
{
    // Each band two pixels of the design wide (more when scaled): wider
    // than the tile's own ring and frame, which it covers.
    const int band = std::max(2, static_cast<int>(std::lround(CursorBand * geometry_.PictureScale())));
    GamePic->SetMarker(geometry_.CellRect(cursorColumn_, cursorRow_), band);
}

// A box is read out as its caption and its value, and read again as the
// value changes.
void TarvikFrm::NameBox(TwipsLabel* box, const QString& caption)
{
    box->setAccessibleName(caption + QLatin1Char(' ') + box->text());
}

// The tiles are drawn when the first one is, not at start-up: the window's
// first frame shows none.
void TarvikFrm::DrawTile(int column, int row, int colour)
{
    const QRect cell = geometry_.CellRect(column, row);
    tiles_.Use(geometry_.PictureScale(), symbolsOn_);
    GamePic->PaintPicture(tiles_.Strip(cell.size()), cell.topLeft(),
                          QRect(QPoint(colour * cell.width(), 0), cell.size()));
    if (OnBoard(column, row))
        ShowCell(column, row, colour);
}

void TarvikFrm::BlankCell(int column, int row)
{
    GamePic->FillBox(geometry_.CellRect(column, row), QColor(255, 255, 255));
    if (OnBoard(column, row))
        ShowCell(column, row, -1);
}

// A cell whose content changes tells screen readers so: its name is what it
// shows.
void TarvikFrm::ShowCell(int column, int row, int colour)
{
    int& shown = shown_[Index(column, row)];
    if (shown == colour)
        return;
    shown = colour;
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent changed(GamePic->client(), QAccessible::NameChanged);
    changed.setChild(static_cast<int>(Index(column, row)));
    QAccessible::updateAccessibility(&changed);
}

void TarvikFrm::ShowChainColour(int colour)
{
    const QRect tile = geometry_.PreviewRect();
    tiles_.Use(geometry_.PictureScale(), symbolsOn_);
    ChainPic->PaintPicture(tiles_.Strip(tile.size()), tile.topLeft(),
                           QRect(QPoint(colour * tile.width(), 0), tile.size()));
    previewColour_ = colour;
    ChainPic->setAccessibleName(wtexts::ChainPreviewName.arg(wtexts::ColourName(colour, wtexts::NoChainColour)));
}

void TarvikFrm::ShowScore(int score)
{
    ScoreLbl->ShowText(wtexts::PadScore(score));
    NameBox(ScoreLbl, wtexts::ScoreCaption);
}

void TarvikFrm::ShowHiScore(int hiScore)
{
    HiScoreLbl->ShowText(wtexts::PadScore(hiScore));
    NameBox(HiScoreLbl, wtexts::HiScoreCaption);
}
void TarvikFrm::ShowChainLength(int length)
{
    ChainLbl->ShowText(QString::number(length));
    NameBox(ChainLbl, wtexts::ChainCaption);
}

// Every tile on screen again, at the current size and with the current
// marks.
void TarvikFrm::RedrawTiles()
{
    for (int row = 1; row <= rules::BoardSize; ++row)
        for (int column = 1; column <= rules::BoardSize; ++column)
            if (const int colour = shown_[Index(column, row)]; colour >= 0)
                DrawTile(column, row, colour);
    if (previewColour_ >= 0)
        ShowChainColour(previewColour_);
}

void TarvikFrm::Relayout()
{
    const WindowGeometry next(drawingArea_->size(), drawingArea_->devicePixelRatioF(), twips::ScaleOf(this));
    const bool rescaled = next.Factor() != geometry_.Factor() || next.DevicePixelRatio() != geometry_.DevicePixelRatio();
    if (!rescaled && next.Stage() == geometry_.Stage())
        return;
    const bool backToOwnSize = next.Factor() == 1.0 && geometry_.Factor() > 1.0;
    geometry_ = next;
    const QPoint origin = geometry_.Stage().topLeft();
    drawingArea_->SetWallPlacement(origin, geometry_.Factor());
    for (const PartLayout& at : WindowGeometry::Parts()) {
        QWidget* part = parts_[IndexOf(at.part)];
        if (auto* label = qobject_cast<TwipsLabel*>(part)) {
            if (rescaled)
                label->setFont(LabelFont(geometry_.Points(at.points)));
            label->SetPlacement(geometry_.Scale(), geometry_.OriginIn(at.parent));
        } else if (auto* surface = qobject_cast<PictureSurface*>(part)) {
            surface->SetBorderBand(geometry_.BorderBand());
            surface->SetPlacement(geometry_.Scale(), geometry_.OriginIn(at.parent));
        }
    }
    if (!rescaled)
        return;
    // The surfaces' pictures start white at their new size; the tiles are
    // drawn again at it, and the large ones of the old size given back.
    RedrawTiles();
    if (cursorShown_)
        PlaceCursor();
#ifdef __GLIBC__
    // Back at its own size, the window gives back what the large pictures
    // held (the allocator would otherwise keep it for the next large size),
    // once the repaint at the new size has let go of the old backing store.
    if (backToOwnSize)
        QMetaObject::invokeMethod(this, [] { malloc_trim(0); }, Qt::QueuedConnection);
#endif
}

} // namespace pelmora

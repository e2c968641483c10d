// The board and the boxes beside it: presses by mouse, keyboard and screen
// reader, the keyboard cursor, and drawing what the rules show.

#include "TarvikFrm.h"

#include "Artwork.h"
#include "PictureSurface.h"
#include "Twips.h"
#include "TwipsLabel.h"
#include "WindowTexts.h"

#include <QAccessible>

#include <algorithm>
#include <cmath>

namespace pelmora {

void TarvikFrm::GamePic_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, double x, double y)
{
    if (CommandsHeld())
        return;
    const auto s = twips::ScaleOf(GamePic);
    core_.PressCell(x / s.x, y / s.y);
    RecordIfFinished();
    StoreChangedFields(); // the hundredth block may have set a high score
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
        cursorColumn_ = std::clamp(cursorColumn_ + dc, 1, 10);
        cursorRow_ = std::clamp(cursorRow_ + dr, 1, 10);
    }
    cursorShown_ = true;
    ShowCursor();
    return true;
}

void TarvikFrm::PressCellLikeAClick(int column, int row)
{
    // The same path as a left click in the middle of the cell.
    const auto s = twips::ScaleOf(GamePic);
    const double x = (column - 1) * artwork::TileSize + artwork::TileSize / 2.0;
    const double y = (row - 1) * artwork::TileSize + artwork::TileSize / 2.0;
    GamePic_MouseDown(Qt::LeftButton, Qt::NoModifier, x * s.x, y * s.y);
}

void TarvikFrm::ShowCursor()
{
    const auto s = twips::ScaleOf(GamePic);
    const double tx = std::round(s.x), ty = std::round(s.y);
    const int size = artwork::TileSize;
    GamePic->SetMarker(size * (cursorColumn_ - 1) * tx, size * (cursorRow_ - 1) * ty, size * tx, size * ty);
    // A screen reader follows the cursor: it is the focused cell.
    QAccessibleEvent focus(GamePic->client(), QAccessible::Focus);
    focus.setChild((cursorRow_ - 1) * 10 + (cursorColumn_ - 1));
    QAccessible::updateAccessibility(&focus);
}

// A box is read out as its caption and its value, and read again as the
// value changes.
void TarvikFrm::NameBox(TwipsLabel* box, const QString& caption)
{
    box->setAccessibleName(caption + QLatin1Char(' ') + box->text());
}

// Drawn when the first tile is, not at start-up: the window's first frame
// shows none.
const QImage& TarvikFrm::BlockSheet()
{
    if (blockSheet_.isNull())
        blockSheet_ = artwork::RenderBlockSheet(devicePixelRatioF(), symbolsOn_);
    return blockSheet_;
}

void TarvikFrm::DrawTile(int column, int row, int colour)
{
    const auto s = twips::ScaleOf(GamePic);
    const double tx = std::round(s.x), ty = std::round(s.y);
    const int size = artwork::TileSize;
    GamePic->PaintPicture(BlockSheet(), size * (column - 1) * tx, size * (row - 1) * ty, size * tx, size * ty,
                          artwork::TilePitch * colour * tx, 0);
    if (column >= 1 && column <= 10 && row >= 1 && row <= 10)
        shown_[Index(column, row)] = colour;
}

void TarvikFrm::BlankCell(int column, int row)
{
    const auto s = twips::ScaleOf(GamePic);
    const double tx = std::round(s.x), ty = std::round(s.y);
    const int size = artwork::TileSize;
    GamePic->FillBox(size * (column - 1) * tx, size * (row - 1) * ty, size * column * tx, size * row * ty,
                     QColor(255, 255, 255));
    if (column >= 1 && column <= 10 && row >= 1 && row <= 10)
        shown_[Index(column, row)] = -1;
}

void TarvikFrm::ShowChainColour(int colour)
{
    const auto s = twips::ScaleOf(ChainPic);
    const double tx = std::round(s.x), ty = std::round(s.y);
    const int size = artwork::TileSize;
    ChainPic->PaintPicture(BlockSheet(), 0, 0, size * tx, size * ty, artwork::TilePitch * colour * tx, 0);
    previewColour_ = colour;
    ChainPic->setAccessibleName(wtexts::ChainPreviewName.arg(
        colour >= 0 && colour < 7 ? wtexts::ColourNames[static_cast<std::size_t>(colour)] : wtexts::NoChainColour));
}

void TarvikFrm::ShowScore(int score)
{
    ScoreLbl->setText(wtexts::PadScore(score));
    NameBox(ScoreLbl, wtexts::ScoreCaption);
}

void TarvikFrm::ShowHiScore(int hiScore)
{
    HiScoreLbl->setText(wtexts::PadScore(hiScore));
    NameBox(HiScoreLbl, wtexts::HiScoreCaption);
}
void TarvikFrm::ShowChainLength(int length)
{
    longestChain_ = std::max(longestChain_, length);
    ChainLbl->setText(QString::number(length));
    NameBox(ChainLbl, wtexts::ChainCaption);
}

// Every tile on screen again, from the current block sheet.
void TarvikFrm::RedrawTiles()
{
    for (int row = 1; row <= 10; ++row)
        for (int column = 1; column <= 10; ++column)
            if (const int colour = shown_[Index(column, row)]; colour >= 0)
                DrawTile(column, row, colour);
    if (previewColour_ >= 0)
        ShowChainColour(previewColour_);
}

} // namespace pelmora

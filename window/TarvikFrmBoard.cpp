// The board and the boxes beside it: the handlers of presses and keys, the
// rules' drawing calls handed to the board, the score boxes, and the layout
// at the drawing area's size.

#include "TarvikFrm.h"

#include "BrickWallArea.h"
#include "OwnLook.h"
#include "PictureSurface.h"
#include "Twips.h"
#include "TwipsLabel.h"
#include "WindowTexts.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pelmora {

void TarvikFrm::GamePic_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, double x, double y)
{
    const twips::Scale s = geometry_.Scale();
    board_->MousePress(QPointF(x / s.x, y / s.y));
}

// Every press on the board, by mouse, key or screen reader, once it is a
// cell ((0, 0) off the board).
void TarvikFrm::PressBoardCell(QPoint cell)
{
    if (CommandsHeld())
        return;
    spoken_->NotePress(board_->PressByPointer());
    spoken_->SpeakPress(core_.PressBlock(cell.x(), cell.y()));
}

bool TarvikFrm::GamePic_KeyDown(int key)
{
    if (CommandsHeld())
        return false;
    if (key == Qt::Key_S) {
        // Changes nothing: says where the game stands.
        spoken_->Speak(StatusText());
        return true;
    }
    return board_->Key(key);
}

// A box is read out as its caption and its value, and read again as the
// value changes.
void TarvikFrm::NameBox(TwipsLabel* box, const QString& caption)
{
    box->setAccessibleName(caption + QLatin1Char(' ') + box->text());
}

void TarvikFrm::DrawTile(int column, int row, int colour) { board_->DrawTile(column, row, colour); }
void TarvikFrm::BlankCell(int column, int row) { board_->BlankCell(column, row); }
void TarvikFrm::ShowChainColour(int colour) { board_->ShowChainColour(colour); }

void TarvikFrm::ShowScore(int score)
{
    ScoreLbl->ShowText(wtexts::PadScore(score));
    NameBox(ScoreLbl, wtexts::ScoreCaption);
}

void TarvikFrm::ShowHiScore(int hiScore)
{
    HiScoreLbl->ShowText(wtexts::PadScore(hiScore));
    NameBox(HiScoreLbl, wtexts::HiScoreCaption);
    StoreChangedFields();
}
void TarvikFrm::ShowChainLength(int length)
{
    ChainLbl->ShowText(QString::number(length));
    NameBox(ChainLbl, wtexts::ChainCaption);
}

// The chain caption falls over the board; it is said with the press that
// ended the chain.
void TarvikFrm::AnnounceChain(int length, int colour) { caption_->Announce(length, colour); }
void TarvikFrm::MessageTimer_Timer() { caption_->Fall(); }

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
    // The board is drawn again at the new size, with tiles of that size;
    // the large ones of the old size are given back.
    board_->Redraw();
#ifdef __GLIBC__
    // Back at its own size, the window gives back what the large pictures
    // held (the allocator would otherwise keep it for the next large size),
    // once the repaint at the new size has let go of the old backing store.
    if (backToOwnSize)
        QMetaObject::invokeMethod(this, [] { malloc_trim(0); }, Qt::QueuedConnection);
#endif
}

} // namespace pelmora

// The board and the boxes beside it: the handlers of presses and keys, and
// the rules' drawing calls handed to the board and the score boxes.

#include "TarvikFrm.h"

#include "AreaLabel.h"
#include "DealWords.h"
#include "WindowTexts.h"

namespace pelmora {

void TarvikFrm::GamePic_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, double x, double y)
{
    const twips::Scale s = area_->Geometry().Scale();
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

QString TarvikFrm::StatusText() const
{
    const QString deal = SpokenDealStatusOf(deals_);
    return deal.isEmpty() ? spoken_->StatusText() : spoken_->StatusText() + QStringLiteral("。") + deal;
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

void TarvikFrm::DrawTile(int column, int row, int colour) { board_->DrawTile(column, row, colour); }
void TarvikFrm::BlankCell(int column, int row) { board_->BlankCell(column, row); }
void TarvikFrm::ShowChainColour(int colour) { board_->ShowChainColour(colour); }

void TarvikFrm::ShowScore(int score) { area_->ScoreLbl->ShowText(wtexts::PadScore(score)); }
void TarvikFrm::ShowChainLength(int length) { area_->ChainLbl->ShowText(QString::number(length)); }
void TarvikFrm::ShowHiScore(int hiScore)
{
    area_->HiScoreLbl->ShowText(wtexts::PadScore(hiScore));
    StoreChangedFields();
}

// The chain caption falls over the board; it is said with the press that
// ended the chain.
void TarvikFrm::AnnounceChain(int length, int colour) { caption_->Announce(length, colour); }
void TarvikFrm::MessageTimer_Timer() { caption_->Fall(); }

} // namespace pelmora

// What a screen reader says as the game goes on. Qt 6.4 has no way to make
// an announcement of its own, and its AT-SPI bridge sends a changed name or
// description as an object where screen readers expect the words. What
// Orca does read out is a notification that shows: the window has an
// empty, zero-sized notification object, named with what is to be said,
// reported as hidden and shown again for each announcement.

#include "TarvikFrm.h"

#include "PictureSurface.h"
#include "WindowTexts.h"

#include <QAccessible>

namespace pelmora {

namespace {

QString ColourName(int colour) { return wtexts::ColourName(colour, wtexts::NoChainColour); }

} // namespace

void TarvikFrm::Speak(const QString& text)
{
    spoken_ = text;
    announcer_->setAccessibleName(text);
    if (!QAccessible::isActive())
        return;
    for (const QAccessible::Event type : {QAccessible::ObjectHide, QAccessible::ObjectShow}) {
        QAccessibleEvent event(announcer_, type);
        QAccessible::updateAccessibility(&event);
    }
}

void TarvikFrm::NotePress(int column, int row)
{
    pressColumn_ = column;
    pressRow_ = row;
    clearedBeforePress_ = core_.GetClearedCount();
    pressColour_ = OnBoard(column, row) ? core_.GetCell(column, row) : rules::EmptyCell;
    pendingCaption_ = 0;
    pressSpoken_ = false;
}

void TarvikFrm::SpeakPress()
{
    if (pressSpoken_ || pressColumn_ == 0)
        return;
    pressSpoken_ = true;
    const int cleared = core_.GetClearedCount();
    if (cleared == clearedBeforePress_) {
        // Only a block that could not be cleared is worth a word; a press
        // on white or off the board says nothing.
        if (core_.IsPlaying() && pressColour_ != rules::EmptyCell)
            Speak(wtexts::SpokenRefused.arg(pressColumn_).arg(pressRow_));
        return;
    }
    QString text;
    if (pendingCaption_ > 0)
        text = wtexts::SpokenCaption.arg(pendingCaption_) + QStringLiteral("。");
    text += wtexts::SpokenClear.arg(ColourName(pressColour_))
                .arg(pressColumn_)
                .arg(pressRow_)
                .arg(ColourName(core_.GetChainColor()))
                .arg(core_.GetChainLength())
                .arg(core_.GetScore());
    if (cleared == rules::BlocksPerGame) {
        text += QStringLiteral("。") + wtexts::SpokenEnd.arg(core_.GetScore());
        if (core_.GetScore() > core_.GetHiScore())
            text += wtexts::SpokenNewHiScore;
    }
    Speak(text);
}

QString TarvikFrm::StatusText() const
{
    if (!core_.IsPlaying())
        return wtexts::SpokenNoGame.arg(core_.GetHiScore());
    return wtexts::SpokenStatus.arg(core_.GetScore())
        .arg(core_.GetHiScore())
        .arg(core_.GetChainLength())
        .arg(ColourName(core_.GetChainColor()))
        .arg(rules::BlocksPerGame - core_.GetClearedCount());
}

} // namespace pelmora

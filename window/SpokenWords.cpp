#include "SpokenWords.h"

#include "BoardAccessible.h"
#include "BoardView.h"
#include "GameCore.h"
#include "WindowTexts.h"

#include <QAccessible>
#include <QWidget>

#include <utility>

namespace pelmora {

namespace {

QString ColourName(int colour) { return wtexts::ColourName(colour, wtexts::NoChainColour); }

} // namespace

SpokenWords::SpokenWords(QWidget* area, const GameCore& core) : announcer_(new QWidget(area)), core_(core)
{
    // Seen by screen readers only, and only when it is said to show: it is
    // never shown on screen, so the window showing does not show it too (a
    // screen reader would read it out, empty).
    announcer_->setObjectName(QStringLiteral("Announcer"));
    announcer_->setGeometry(0, 0, 0, 0);
    announcer_->hide();
    MakeAnnouncer(announcer_);
}

void SpokenWords::Speak(const QString& text)
{
    spoken_ = text;
    announcer_->setAccessibleName(text);
    if (!QAccessible::isActive())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt's own announcement, which its AT-SPI bridge passes on as one and
    // screen readers say as it is, every time.
    QAccessibleAnnouncementEvent event(announcer_, text);
    QAccessible::updateAccessibility(&event);
#else
    for (const QAccessible::Event type : {QAccessible::ObjectHide, QAccessible::ObjectShow}) {
        QAccessibleEvent event(announcer_, type);
        QAccessible::updateAccessibility(&event);
    }
#endif
}

void SpokenWords::NotePress(int column, int row)
{
    pressColumn_ = column;
    pressRow_ = row;
    clearedBeforePress_ = core_.GetClearedCount();
    pressColour_ = BoardView::OnBoard(column, row) ? core_.GetCell(column, row) : rules::EmptyCell;
    pendingCaption_ = 0;
    pressSpoken_ = false;
}

void SpokenWords::SpeakPress()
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
        if (!endWords_.isEmpty())
            text += QStringLiteral("。") + std::exchange(endWords_, QString());
    }
    Speak(text);
}

QString SpokenWords::StatusText() const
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

#include "SpokenWords.h"

#include "BoardAccessible.h"
#include "GameCore.h"
#include "WindowTexts.h"

#include <QAccessible>
#include <QWidget>

#include <utility>

namespace pelmora {

namespace {

QString ColourName(int colour) { return wtexts::ColourName(colour, wtexts::NoChainColour); }

} // namespace

SpokenWords::SpokenWords(QWidget* area, const GameCore& core) : core_(core)
{
    // Seen by screen readers only, and only when it is said to show: never
    // shown on screen, so the window showing does not show them too (a
    // screen reader would read them out, empty).
    for (QWidget*& announcer : announcers_) {
        announcer = new QWidget(area);
        announcer->setObjectName(QStringLiteral("Announcer"));
        announcer->setGeometry(0, 0, 0, 0);
        announcer->hide();
        MakeAnnouncer(announcer);
    }
}

void SpokenWords::Speak(const QString& text)
{
    SayKeptWords();
    spoken_ = text;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QWidget* announcer = announcers_[0];
    announcer->setAccessibleName(text);
    if (!QAccessible::isActive())
        return;
    // Qt's own announcement, which its AT-SPI bridge passes on as one and
    // screen readers say as it is, every time.
    QAccessibleAnnouncementEvent event(announcer, text);
    QAccessible::updateAccessibility(&event);
#else
    // Orca passes over a state change that repeats the last one of the
    // same object soon after as a duplicate: announcements take turns
    // between two objects, so that no two in a row come from one.
    QWidget* announcer = announcers_[nextAnnouncer_];
    nextAnnouncer_ = 1 - nextAnnouncer_;
    announcer->setAccessibleName(text);
    if (!QAccessible::isActive())
        return;
    for (const QAccessible::Event type : {QAccessible::ObjectHide, QAccessible::ObjectShow}) {
        QAccessibleEvent event(announcer, type);
        QAccessible::updateAccessibility(&event);
    }
#endif
}

// Words kept for a box that did not open are said before anything else.
void SpokenWords::SayKeptWords()
{
    if (!forBox_.isEmpty())
        Speak(TakeWordsForBox());
}

void SpokenWords::NotePress(bool byPointer)
{
    pressByPointer_ = byPointer;
    pressSpoken_ = false;
}

void SpokenWords::SpeakPress(const PressOutcome& outcome, bool boxFollows)
{
    if (pressSpoken_)
        return;
    pressSpoken_ = true;
    const Cell& at = outcome.cell;
    if (outcome.kind == PressOutcome::Kind::Refused) {
        // Only a block that could not be cleared is worth a word; a press
        // on white or off the board says nothing.
        Speak(wtexts::SpokenRefused.arg(at.column).arg(at.row));
        return;
    }
    if (!outcome.Cleared())
        return;
    QString text;
    if (outcome.endedChain > 0)
        text = wtexts::SpokenCaption.arg(outcome.endedChain) + QStringLiteral("。");
    // The cursor has just said the block's colour and place; a mouse press
    // has not. The chain's colour is the block's: said when it changes.
    if (pressByPointer_)
        text += wtexts::SpokenClear.arg(ColourName(outcome.colour))
                    .arg(at.column)
                    .arg(at.row)
                    .arg(outcome.chainLength)
                    .arg(outcome.score);
    else if (outcome.chainLength > 1)
        text += wtexts::SpokenChainGoesOn.arg(outcome.chainLength).arg(outcome.score);
    else
        text += wtexts::SpokenChainStarts.arg(ColourName(outcome.colour)).arg(outcome.chainLength).arg(outcome.score);
    if (outcome.finished) {
        text += QStringLiteral("。") + wtexts::SpokenEnd.arg(outcome.score);
        if (outcome.newHiScore)
            text += wtexts::SpokenNewHiScore;
        if (!endWords_.isEmpty())
            text += QStringLiteral("。") + std::exchange(endWords_, QString());
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (boxFollows) {
        SayKeptWords();
        spoken_ = text;
        forBox_ = text;
        return;
    }
#else
    (void)boxFollows;
#endif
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

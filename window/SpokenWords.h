#pragma once

#include "PressOutcome.h"

#include <QString>

#include <array>
#include <utility>

class QWidget;

namespace pelmora {

class GameCore;

// What a screen reader is told as the game goes on: the deal, each press
// and what it did, a chain's caption, the end, and the status on request.
// From Qt 6.8 on, each is Qt's own announcement. Qt 6.4 has no way to make
// one, and its AT-SPI bridge sends a changed name or description as an
// object where screen readers expect the words. What Orca does read out is
// a notification that shows: an empty, zero-sized notification object,
// named with what is to be said, reported as hidden and shown again for
// each announcement (two of them, taking turns: see Speak).
class SpokenWords {
public:
    // area: the widget the notification object lives in; core: the rules,
    // read for the status.
    SpokenWords(QWidget* area, const GameCore& core);

    void Speak(const QString& text);
    // A press about to be made, and, once made, what it did as the rules
    // tell it: said once, before any box the press opens (the box's
    // owner says it first). byPointer: a mouse press, where nothing has
    // said the block yet.
    // boxFollows: a box opens right after the press (a new high score's
    // congratulation). From Qt 6.8 on, the press's words are then said by
    // the box, before its own text (TakeWordsForBox): Orca 48 reads a box
    // that opens just after an announcement at once, ahead of it, or
    // drops one of the two.
    void NotePress(bool byPointer);
    void SpeakPress(const PressOutcome& outcome, bool boxFollows = false);
    // The words kept for the box about to open, taken: empty when there
    // are none (always before Qt 6.8).
    QString TakeWordsForBox() { return std::exchange(forBox_, QString()); }
    // Said after the end of the game (the par), once.
    void SetEndWords(const QString& words) { endWords_ = words; }
    // Score, high score, chain and blocks left, in words.
    QString StatusText() const;

    // What was last said.
    const QString& Spoken() const { return spoken_; }

private:
    void SayKeptWords();

    std::array<QWidget*, 2> announcers_{};
    int nextAnnouncer_ = 0;
    const GameCore& core_;
    QString spoken_;
    bool pressSpoken_ = true;
    bool pressByPointer_ = false;
    QString endWords_;
    QString forBox_;
};

} // namespace pelmora

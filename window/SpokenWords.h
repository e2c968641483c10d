#pragma once

#include "PressOutcome.h"

#include <QString>

#include <array>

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
    void NotePress(bool byPointer);
    void SpeakPress(const PressOutcome& outcome);
    // Said after the end of the game (the par), once.
    void SetEndWords(const QString& words) { endWords_ = words; }
    // Score, high score, chain and blocks left, in words.
    QString StatusText() const;

    // What was last said.
    const QString& Spoken() const { return spoken_; }

private:
    std::array<QWidget*, 2> announcers_{};
    int nextAnnouncer_ = 0;
    const GameCore& core_;
    QString spoken_;
    bool pressSpoken_ = true;
    bool pressByPointer_ = false;
    QString endWords_;
};

} // namespace pelmora

#pragma once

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
    // read for what a press did.
    SpokenWords(QWidget* area, const GameCore& core);

    void Speak(const QString& text);
    // A press about to be made on a cell ((0, 0) off the board), and, once
    // made, what it did: said once, before any box the press opens.
    // byPointer: a mouse press, where nothing has said the block yet.
    void NotePress(int column, int row, bool byPointer);
    void SpeakPress();
    // Said after the end of the game (the par), once.
    void SetEndWords(const QString& words) { endWords_ = words; }
    // A chain ended with the press being made: said with it.
    void NoteCaption(int length) { pendingCaption_ = length; }
    // Score, high score, chain and blocks left, in words.
    QString StatusText() const;

    // What was last said.
    const QString& Spoken() const { return spoken_; }

private:
    std::array<QWidget*, 2> announcers_{};
    int nextAnnouncer_ = 0;
    const GameCore& core_;
    QString spoken_;
    int pressColumn_ = 0, pressRow_ = 0, pressColour_ = -1, clearedBeforePress_ = 0, pendingCaption_ = 0;
    bool pressSpoken_ = true;
    bool pressByPointer_ = false;
    QString endWords_;
};

} // namespace pelmora

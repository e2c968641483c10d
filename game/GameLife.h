#pragma once

#include "Deal.h"

namespace pelmora {

// A game as it ends: its colour count, its score, its longest chain, its
// deal and whether a hint helped.
struct GameSummary {
    int colorCount = 0;
    int score = 0;
    int longestChain = 0;
    int cleared = 0; // blocks cleared, 0..100
    DealNumber deal = 0;
    bool assisted = false; // a hint was shown
    bool newHiScore = false; // finished above the high score it had

    bool operator==(const GameSummary&) const = default;
};

// A game's life as the rules tell it: each game is dealt once and then ends
// once, finished by its hundredth block or abandoned (a new deal over it, a
// change of colour count, the window closing). The rules call it after the
// deal is drawn, and for a finish before the congratulation opens.
class GameLife {
public:
    virtual ~GameLife() = default;

    virtual void GameDealt(int colorCount, DealNumber deal) = 0;
    virtual void GameFinished(const GameSummary& game) = 0;
    virtual void GameAbandoned(const GameSummary& game) = 0;
};

} // namespace pelmora

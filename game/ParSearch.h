#pragma once

#include "Deal.h"
#include "Position.h"

#include <atomic>
#include <utility>
#include <vector>

namespace pelmora {

// What a search found: the best score it reached from the position and the
// presses that reach it (the rest of the game, in order). Empty when it was
// stopped or there was nothing left to clear.
struct SearchResult {
    int score = 0;
    std::vector<Cell> path;
    bool stopped = false;
};

// How hard a search tries: the beam's width. The effort is fixed, never a
// time limit, so every machine finds the same result for the same position.
inline constexpr int ParEffort = 2000;
inline constexpr int HintEffort = 500;

// The best score a beam search over the rules finds from a position: at
// every step it keeps the `effort` most promising positions, judged by what
// they have scored plus the most each colour could still add as one chain.
// stop, when given and set, ends it early (result.stopped).
SearchResult SearchBest(const Position& from, int effort, const std::atomic<bool>* stop = nullptr);

// The par of a deal: the best score found from its start.
inline SearchResult FindPar(DealNumber deal, int colours, int effort = ParEffort,
                            const std::atomic<bool>* stop = nullptr)
{
    return SearchBest(Position{BoardOfDeal(deal, colours), colours, {}}, effort, stop);
}

// A score as a whole percentage of the par, rounded; 0 without a par.
inline int PercentOf(int score, int par) { return par > 0 ? static_cast<int>((score * 100LL + par / 2) / par) : 0; }

} // namespace pelmora

#pragma once

// The numbers of the rules, in one place.
namespace pelmora::rules {

inline constexpr int BoardSize = 10;          // playing area is BoardSize x BoardSize
inline constexpr int BoardArray = BoardSize + 2; // with a ring of cells around it
inline constexpr int CellPixels = 30;
inline constexpr int EmptyCell = 10;
inline constexpr int BlocksPerGame = BoardSize * BoardSize;
inline constexpr int ChainThreshold = 10;
inline constexpr int FirstPressScore = 10;
inline constexpr int MaxColours = 7;          // colour indices 0..6

// Points for the block that brings the chain to length k.
inline constexpr int PointsForChain(int k)
{
    return k <= ChainThreshold ? k * 10 : k * 20;
}

// The most a game can score: every block in one chain, since a block's
// points grow with its chain.
inline constexpr int HighestGameScore = [] {
    int score = 0;
    for (int k = 1; k <= BlocksPerGame; ++k)
        score += PointsForChain(k);
    return score;
}();

} // namespace pelmora::rules

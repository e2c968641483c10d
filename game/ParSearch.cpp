#include "ParSearch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_set>

namespace pelmora {

using namespace rules;

namespace {

// The board as bits: cell (column, row) is bit (column - 1) * 11 + row - 1;
// the eleventh bit of every column stays clear, so that a shift by one row
// never wraps into the next column.
__extension__ typedef unsigned __int128 Bits;
constexpr int Stride = BoardSize + 1;

constexpr int BitOf(int column, int row) { return (column - 1) * Stride + row - 1; }
constexpr Bits One = 1;

constexpr Bits AllCells()
{
    Bits all = 0;
    for (int column = 1; column <= BoardSize; ++column)
        for (int row = 1; row <= BoardSize; ++row)
            all |= One << BitOf(column, row);
    return all;
}
constexpr Bits Board = AllCells();

Bits Neighbours(Bits cells) { return ((cells << 1) | (cells >> 1) | (cells << Stride) | (cells >> Stride)) & Board; }

int Count(Bits cells)
{
    return __builtin_popcountll(static_cast<std::uint64_t>(cells))
        + __builtin_popcountll(static_cast<std::uint64_t>(cells >> 64));
}

int LowestBit(Bits cells)
{
    const auto low = static_cast<std::uint64_t>(cells);
    return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<std::uint64_t>(cells >> 64));
}

// What a run of n blocks of one colour scores: the sum of PointsForChain.
struct RunScores {
    std::array<int, BlocksPerGame + 1> of{};
    constexpr RunScores()
    {
        for (int n = 1; n <= BlocksPerGame; ++n)
            of[n] = of[n - 1] + PointsForChain(n);
    }
};
constexpr RunScores Run;

struct Node {
    Bits cleared = 0;
    int score = 0;
    int parent = -1;
    std::int8_t chainColour = -1;
    std::int8_t chainLength = 0;
    std::int8_t move = -1; // bit of the cell cleared to get here
    std::array<std::int8_t, MaxColours> left{};
};

// A child of a kept node, judged before it is made: most children are never
// kept, so only what ranks them is written.
struct Candidate {
    int promise = 0; // score plus the most that is still possible
    int score = 0;
    int parent = 0;
    std::int8_t bit = 0;
    std::int8_t chainLength = 0;
    std::int8_t onward = 0; // blocks the chain can still take without a break
};

// Best first; among equals a fixed order, so that the search is the same
// on every machine.
bool Before(const Candidate& a, const Candidate& b)
{
    if (a.promise != b.promise)
        return a.promise > b.promise;
    if (a.onward != b.onward)
        return a.onward > b.onward;
    if (a.score != b.score)
        return a.score > b.score;
    if (a.chainLength != b.chainLength)
        return a.chainLength > b.chainLength;
    if (a.parent != b.parent)
        return a.parent < b.parent;
    return a.bit < b.bit;
}

struct Searcher {
    std::array<Bits, MaxColours> colourCells{};
    std::array<std::int8_t, Stride * BoardSize> colourAt{};
    int colours = 6;

    // The blocks of a colour reachable from the cleared cells without
    // clearing another colour: how far a chain of it can go on unbroken.
    int Onward(Bits cleared, int colour) const
    {
        const Bits mine = colourCells[std::size_t(colour)] & ~cleared;
        Bits reached = cleared;
        for (Bits step = Neighbours(reached) & mine; step; step = Neighbours(reached) & mine & ~reached)
            reached |= step;
        return Count(reached & ~cleared);
    }

    // Every child of a node, judged: each open cell cleared next. What
    // judges a child is the most it could still score: its score, and for
    // each colour left a single run of all its blocks, except the chain's
    // own colour, which goes on only through the blocks of that colour
    // reachable without clearing another colour; past them it must break,
    // so it gets the better of going on that far and then starting again,
    // or starting again at once (the score of a run grows faster the
    // longer it is, so a split in between is never better). Clearing an
    // open cell of a colour leaves that colour's reach as it was, less the
    // cell: one reach a colour serves all of a node's children.
    void Judge(const Node& node, int index, std::vector<Candidate>& children) const
    {
        const Bits open = node.cleared ? Neighbours(node.cleared) & ~node.cleared : Board;
        int allRuns = 0;
        for (int colour = 0; colour < colours; ++colour)
            allRuns += Run.of[std::size_t(node.left[std::size_t(colour)])];
        for (int colour = 0; colour < colours; ++colour) {
            Bits cells = open & colourCells[std::size_t(colour)];
            if (!cells)
                continue;
            const int left = node.left[std::size_t(colour)] - 1; // after the cell
            const int onward = node.cleared ? Onward(node.cleared, colour) - 1 : 0;
            const int length = colour == node.chainColour ? node.chainLength + 1 : 1;
            const int score = node.score + PointsForChain(length);
            const int others = allRuns - Run.of[std::size_t(left + 1)];
            for (; cells; cells &= cells - 1) {
                const int bit = LowestBit(cells);
                // Before the first press each cell reaches on its own.
                const int reach = node.cleared ? onward : Onward(One << bit, colour);
                const int goOn = Run.of[std::size_t(length + reach)] - Run.of[std::size_t(length)]
                    + Run.of[std::size_t(left - reach)];
                Candidate child;
                child.promise = score + others + std::max(goOn, Run.of[std::size_t(left)]);
                child.score = score;
                child.parent = index;
                child.bit = static_cast<std::int8_t>(bit);
                child.chainLength = static_cast<std::int8_t>(length);
                child.onward = static_cast<std::int8_t>(reach);
                children.push_back(child);
            }
        }
    }

    Node Clear(const Node& from, int bit, int parent) const
    {
        Node next = from;
        const int colour = colourAt[std::size_t(bit)];
        next.cleared |= One << bit;
        if (colour == from.chainColour) {
            ++next.chainLength;
        } else {
            next.chainColour = static_cast<std::int8_t>(colour);
            next.chainLength = 1;
        }
        next.score += PointsForChain(next.chainLength);
        --next.left[std::size_t(colour)];
        next.parent = parent;
        next.move = static_cast<std::int8_t>(bit);
        return next;
    }
};

// What decides a position's future: the cells cleared and the chain.
struct Future {
    Bits cleared;
    std::int8_t chainColour, chainLength;
    bool operator==(const Future&) const = default;
};
struct FutureHash {
    std::size_t operator()(const Future& f) const
    {
        const auto low = static_cast<std::uint64_t>(f.cleared), high = static_cast<std::uint64_t>(f.cleared >> 64);
        std::uint64_t h = low * 0x9E3779B97F4A7C15ULL ^ (high + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
        h ^= std::uint64_t(std::uint8_t(f.chainColour)) << 8 | std::uint8_t(f.chainLength);
        return std::size_t(h ^ (h >> 29));
    }
};

Cell CellOf(int bit) { return {bit / Stride + 1, bit % Stride + 1}; }

} // namespace

SearchResult SearchBest(const Position& from, int effort, const std::atomic<bool>* stop)
{
    Searcher searcher;
    searcher.colours = from.colours;
    Node start;
    for (int column = 1; column <= BoardSize; ++column)
        for (int row = 1; row <= BoardSize; ++row) {
            const int colour = from.board[std::size_t(column - 1)][std::size_t(row - 1)];
            const int bit = BitOf(column, row);
            searcher.colourAt[std::size_t(bit)] = static_cast<std::int8_t>(colour);
            searcher.colourCells[std::size_t(colour)] |= One << bit;
            ++start.left[std::size_t(colour)];
        }
    // The presses so far, by the rules.
    for (const Cell& cell : from.cleared)
        start = searcher.Clear(start, BitOf(cell.column, cell.row), -1);
    start.parent = -1;
    start.move = -1;

    const int width = std::max(1, effort);
    std::vector<std::vector<Node>> levels{{start}};
    std::vector<Candidate> children;
    std::unordered_set<Future, FutureHash> seen;
    for (int depth = Count(start.cleared); depth < BlocksPerGame; ++depth) {
        if (stop && stop->load(std::memory_order_relaxed))
            return {0, {}, true};
        const std::vector<Node>& level = levels.back();
        children.clear();
        for (int index = 0; index < int(level.size()); ++index) {
            searcher.Judge(level[std::size_t(index)], index, children);
        }
        const std::size_t considered = std::size_t(width) * 2;
        if (children.size() > considered) {
            std::nth_element(children.begin(), children.begin() + std::ptrdiff_t(considered), children.end(), Before);
            children.resize(considered);
        }
        std::sort(children.begin(), children.end(), Before);
        // Two ways to the same cells and chain have the same future: only
        // the better (first) is kept.
        std::vector<Node> kept;
        kept.reserve(std::size_t(width));
        seen.clear();
        for (const Candidate& child : children) {
            const Node node = searcher.Clear(level[std::size_t(child.parent)], child.bit, child.parent);
            if (!seen.insert(Future{node.cleared, node.chainColour, node.chainLength}).second)
                continue;
            kept.push_back(node);
            if (int(kept.size()) == width)
                break;
        }
        levels.push_back(std::move(kept));
    }

    const std::vector<Node>& last = levels.back();
    const auto best = std::max_element(last.begin(), last.end(),
                                       [](const Node& a, const Node& b) { return a.score < b.score; });
    SearchResult result;
    result.score = best->score;
    int index = int(best - last.begin());
    for (std::size_t level = levels.size() - 1; level > 0; --level) {
        const Node& node = levels[level][std::size_t(index)];
        result.path.push_back(CellOf(node.move));
        index = node.parent;
    }
    std::reverse(result.path.begin(), result.path.end());
    return result;
}

} // namespace pelmora

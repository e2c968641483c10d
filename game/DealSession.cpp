#include "DealSession.h"

#include <algorithm>

namespace pelmora {

namespace {

// What decides where a game can go from a position: the cells cleared and
// the chain in progress (the colour of the last press and how many presses
// in a row had it).
struct PlayState {
    std::vector<Cell> cleared; // in column and row order
    int chainColour = -1;
    int chainLength = 0;
    bool operator==(const PlayState&) const = default;
};

PlayState PlayStateOf(const DealtBoard& board, std::vector<Cell> presses)
{
    PlayState future;
    const auto colourOf = [&](const Cell& c) { return board[std::size_t(c.column - 1)][std::size_t(c.row - 1)]; };
    // The chain is the run of presses of one colour at the end.
    for (auto press = presses.rbegin(); press != presses.rend(); ++press) {
        if (future.chainLength > 0 && colourOf(*press) != future.chainColour)
            break;
        future.chainColour = colourOf(*press);
        ++future.chainLength;
    }
    std::sort(presses.begin(), presses.end(),
              [](Cell a, Cell b) { return a.column != b.column ? a.column < b.column : a.row < b.row; });
    future.cleared = std::move(presses);
    return future;
}

} // namespace

DealSession::DealSession(const Clock& clock, Post post) : clock_(clock), post_(std::move(post)) {}

DealSession::~DealSession()
{
    StopSearch();
    StopHintSearch();
}

DealNumber DealSession::ChooseToday() { return *ChooseDay(clock_.Today()); }

std::optional<DealNumber> DealSession::ChooseDay(const Day& day)
{
    // Today's own deal is always there, whatever calendar the clock keeps.
    const Day today = clock_.Today();
    if (!(day == today) && (!IsCalendarDay(day) || today < day))
        return std::nullopt;
    chosenDay_ = day;
    chosenOn_ = today;
    return DailyDealNumber(day.year, day.month, day.day);
}

void DealSession::StopSearch()
{
    // The search looks at its stop between two presses' worth of work:
    // well under a millisecond, so the wait is short.
    heldStart_.reset();
    if (stop_)
        *stop_ = true;
    if (search_.joinable())
        search_.join();
}

void DealSession::StopHintSearch()
{
    if (hintStop_)
        *hintStop_ = true;
    if (hintSearch_.joinable())
        hintSearch_.join();
    hintSought_.reset();
}

void DealSession::Dealt(const Position& start, DealNumber number)
{
    StopSearch();
    StopHintSearch();
    hintsFound_.clear();
    ++game_;
    number_ = number;
    colours_ = start.colours;
    board_ = start.board;
    daily_ = std::exchange(chosenDay_, std::nullopt);
    dealtOn_ = chosenOn_;
    par_.reset();
    finished_.reset();
    hints_ = 0;
    pathSeen_ = false;
    stop_ = std::make_shared<std::atomic<bool>>(false);
    if (searchHeld_) {
        heldStart_ = Position{start.board, start.colours, {}};
        return;
    }
    StartSearch(Position{start.board, start.colours, {}});
}

void DealSession::HoldSearch() { searchHeld_ = true; }

void DealSession::ReleaseSearch()
{
    searchHeld_ = false;
    if (heldStart_)
        StartSearch(*std::exchange(heldStart_, std::nullopt));
}

void DealSession::StartSearch(Position start)
{
    // The thread owns what it reads; its result goes to the owner's thread
    // by value, where the session takes it if it is still there and still
    // on that game.
    search_ = std::thread([start = std::move(start), stop = stop_, game = game_,
                           alive = std::weak_ptr<char>(alive_), post = post_, this] {
        SearchResult found = SearchBest(start, ParEffort, stop.get());
        if (found.stopped)
            return;
        post([alive, game, found = std::move(found), this]() mutable {
            if (alive.lock())
                ParArrived(game, std::move(found));
        });
    });
}

void DealSession::ParArrived(unsigned long long game, SearchResult found)
{
    if (game != game_ || par_)
        return;
    par_ = std::move(found);
    if (finished_ && parAfterEnd_)
        parAfterEnd_();
}

void DealSession::Finished(const GameSummary& game)
{
    finished_ = game;
}

const std::vector<Cell>& DealSession::ParPath() const
{
    static const std::vector<Cell> none;
    return par_ ? par_->path : none;
}

std::optional<int> DealSession::PercentOfPar() const
{
    if (!finished_ || !par_)
        return std::nullopt;
    return PercentOf(finished_->score, par_->score);
}

std::optional<Cell> DealSession::Hint(const Position& now)
{
    std::optional<Cell> next;
    const std::size_t played = now.cleared.size();
    if (par_ && par_->path.size() > played
        && PlayStateOf(board_, {par_->path.begin(), par_->path.begin() + std::ptrdiff_t(played)})
            == PlayStateOf(board_, now.cleared))
        next = par_->path[played];
    if (!next) {
        const auto known = std::find_if(hintsFound_.begin(), hintsFound_.end(),
                                        [&](const auto& found) { return found.first == now.cleared; });
        if (known == hintsFound_.end()) {
            SeekHint(now);
            return std::nullopt;
        }
        next = known->second;
    }
    if (next)
        ++hints_;
    return next;
}

void DealSession::SeekHint(const Position& now)
{
    if (hintSought_ == now.cleared)
        return; // already sought: a held key's repeats add nothing
    StopHintSearch();
    hintSought_ = now.cleared;
    hintStop_ = std::make_shared<std::atomic<bool>>(false);
    hintSearch_ = std::thread([now, stop = hintStop_, game = game_, alive = std::weak_ptr<char>(alive_),
                               post = post_, this] {
        const SearchResult found = SearchBest(now, HintEffort, stop.get());
        if (found.stopped)
            return;
        std::optional<Cell> next;
        if (!found.path.empty())
            next = found.path.front();
        post([alive, game, at = now.cleared, next, this]() mutable {
            if (alive.lock())
                HintArrived(game, std::move(at), next);
        });
    });
}

void DealSession::HintArrived(unsigned long long game, std::vector<Cell> at, std::optional<Cell> next)
{
    if (game != game_)
        return;
    if (hintSought_ == at)
        hintSought_.reset();
    hintsFound_.emplace_back(at, next);
    if (hintFound_ && next)
        hintFound_(at);
}

} // namespace pelmora

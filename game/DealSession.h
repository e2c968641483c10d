#pragma once

#include "Day.h"
#include "GameLife.h"
#include "ParSearch.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace pelmora {

// Everything about the deal in play beyond the rules: its number or day,
// its par (searched for on a thread of its own from the deal on, stopped
// when the game ends early, one result), the hints taken and how the
// finished game stands against the par. Its owner tells it the game's
// life; a par that arrives after the game ended is still that game's,
// and the owner is told so.
class DealSession {
public:
    // Runs work later on the owner's thread; callable from any thread.
    using Post = std::function<void(std::function<void()> work)>;

    DealSession(const Clock& clock, Post post);
    ~DealSession();
    DealSession(const DealSession&) = delete;
    DealSession& operator=(const DealSession&) = delete;

    // Called on the owner's thread when the par is found after the game
    // has finished (the record and the end's words want it then).
    void OnParAfterEnd(std::function<void()> told) { parAfterEnd_ = std::move(told); }

    // The day's deal: today's number, kept for the deal made next. A deal
    // that does not come (the player kept the game in play) forgets it.
    DealNumber ChooseToday();
    // An earlier day's deal, the same way: nothing for a day after today
    // (its board is not out yet) or one that is not a calendar date.
    std::optional<DealNumber> ChooseDay(const Day& day);
    void ForgetChoice() { chosenDay_.reset(); }

    // The game's life, as the rules report it.
    void Dealt(const Position& start, DealNumber number);
    void Finished(const GameSummary& game);
    void Abandoned() { StopSearch(); }

    // While held, a deal's par search waits to be released: the search
    // takes a whole core, which a window that is about to show its first
    // frame should have. Only the deal last made waits.
    void HoldSearch();
    void ReleaseSearch();

    // A deal has been made (the number, colours and day below are its).
    bool HasDeal() const { return game_ > 0; }
    DealNumber Number() const { return number_; }
    int Colours() const { return colours_; }
    // The day whose deal is in play, when it is the day's deal: the day it
    // was dealt, which its game counts for whatever the clock says at its
    // end (past midnight, another time zone, a clock set back).
    const std::optional<Day>& Daily() const { return daily_; }
    // The day's deal dealt on its own day: only such a game counts for the
    // streak. A day come back to later is played, and kept, as late.
    bool PlayedOnItsDay() const { return daily_ && *daily_ == dealtOn_; }
    std::optional<int> Par() const { return par_ ? std::optional(par_->score) : std::nullopt; }
    // The presses that score the par, once it is found (else none).
    const std::vector<Cell>& ParPath() const;
    const std::optional<GameSummary>& FinishedGame() const { return finished_; }
    // The finished game against the par, once both are known.
    std::optional<int> PercentOfPar() const;
    bool ParBeaten() const { return finished_ && par_ && finished_->score > par_->score; }
    Day Today() const { return clock_.Today(); }

    // The block the best found path clears next from the position, when it
    // is known: the par's own path while the game is where that path would
    // have it, or what a search from this very position found before. Else
    // nothing yet: a short search starts off the owner's thread (once: asking
    // again while it runs starts no other), and the owner is told when it
    // has found the block, to ask again. Nothing either when nothing is left
    // to clear. A hint given counts.
    std::optional<Cell> Hint(const Position& now);
    int HintsTaken() const { return hints_; }
    // The par's whole path was looked at while the game was in play: the
    // game is assisted, as by a hint.
    void MarkPathSeen() { pathSeen_ = true; }
    bool PathSeen() const { return pathSeen_; }
    // Called on the owner's thread when a hint's search has found the block
    // for the position after these presses.
    void OnHintFound(std::function<void(const std::vector<Cell>& at)> told) { hintFound_ = std::move(told); }

private:
    void StopSearch();
    void StartSearch(Position start);
    void StopHintSearch();
    void SeekHint(const Position& now);
    void ParArrived(unsigned long long game, SearchResult found);
    void HintArrived(unsigned long long game, std::vector<Cell> at, std::optional<Cell> next);

    const Clock& clock_;
    Post post_;
    std::function<void()> parAfterEnd_;
    std::function<void(const std::vector<Cell>& at)> hintFound_;
    // The posted result checks it is still wanted: a session gone by the
    // time the window's thread takes it drops it.
    std::shared_ptr<char> alive_ = std::make_shared<char>();

    unsigned long long game_ = 0;
    DealNumber number_ = 0;
    int colours_ = 6;
    DealtBoard board_{};
    std::optional<Day> chosenDay_, daily_;
    Day chosenOn_, dealtOn_; // today when the day's deal was chosen
    std::optional<SearchResult> par_;
    std::optional<GameSummary> finished_;
    int hints_ = 0;
    bool pathSeen_ = false;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::thread search_;
    bool searchHeld_ = false;
    std::optional<Position> heldStart_;
    // Hints found this game, by the presses of their position (nothing: no
    // block left), and the position a search runs for.
    std::vector<std::pair<std::vector<Cell>, std::optional<Cell>>> hintsFound_;
    std::optional<std::vector<Cell>> hintSought_;
    std::shared_ptr<std::atomic<bool>> hintStop_;
    std::thread hintSearch_;
};

} // namespace pelmora

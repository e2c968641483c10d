#pragma once

#include "BackgroundWriter.h"
#include "Day.h"
#include "GameLife.h"
#include "Records.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pelmora::records {

// Keeps the records of the games the rules report: each deal, finish and
// abandoned game becomes a change to the records file, saved off the
// window's thread in order, every one of them. Changes that could not be
// saved (a link to a file that is not records, a newer file, a full disk)
// are kept for this run: tried again with the next save, and shown.
class GameRecorder : public GameLife {
public:
    GameRecorder();

    void GameDealt(int colorCount, DealNumber deal) override;
    void GameFinished(const GameSummary& game) override { GameFinishedWithPar(game, 0, std::nullopt); }
    // A finished game with its deal's par (0: unknown) and, for a day's
    // deal, that day and whether it was played later than the day.
    void GameFinishedWithPar(const GameSummary& game, int par, std::optional<Day> daily, bool late = false);
    void GameAbandoned(const GameSummary& game) override;
    // The par of the game finished last, found after its end.
    void ParOfLastFinished(int par);

    // The game finished last, until the next deal (the records box marks
    // it), and its colour count.
    const std::optional<Game>& LastFinished() const { return lastFinished_; }
    int LastFinishedColorCount() const { return lastFinishedColorCount_; }

    // Waits, at most bound, until every change so far is saved (or has
    // failed). False when the bound ran out first.
    bool Flush(std::chrono::milliseconds bound) { return writer_.Flush(bound); }

    // The records on disk with what this run could not save added.
    LoadResult Load(Records* records) const;

    // Load on a thread of its own, after waiting at most flushBound for the
    // changes so far to be saved: the window never waits on a lock or a slow
    // disk. deliver gets the result on that thread.
    using Delivery = std::function<void(Records records, LoadResult how)>;
    void LoadInBackground(std::chrono::milliseconds flushBound, Delivery deliver) const;

private:
    struct Unsaved {
        std::mutex lock;
        std::vector<Change> changes;
    };
    static LoadResult LoadWithUnsaved(Records* records, Unsaved& unsaved);

    // Shared with the writer's thread, which may outlive the recorder.
    std::shared_ptr<Unsaved> unsaved_ = std::make_shared<Unsaved>();
    storage::BackgroundWriter<Change> writer_;
    std::optional<Game> lastFinished_;
    std::optional<QDate> lastFinishedDay_; // the day's deal it was, if one
    int lastFinishedColorCount_ = 6;
};

} // namespace pelmora::records

/*
 * Turns the events of a game into Change values and queues them for a background writer, whose
 * callback saves them together with those that failed before. That leftover list is shared, under
 * its own lock, with the loading methods, which apply it on top of the records from disk. The
 * lastFinished members have no lock, so the methods using them belong on one thread.
 */
#include "GameRecorder.h"

#include "Settings.h"

#include <thread>

namespace pelmora::records {

namespace {

// How long the records wait, all told, for a lock another copy holds.
constexpr int BusyTries = 60;
// 60 tries with this pause make 30 seconds of sleeping, plus the time the saves take.
constexpr auto BusyPause = std::chrono::milliseconds(500);

} // namespace

// The callback copies the unsaved_ pointer, so unsaved_ must stay declared before writer_ in the
// class.
GameRecorder::GameRecorder()
    : writer_(storage::Waiting::EveryInOrder, settings::CloseLockWait + std::chrono::seconds(1),
              [unsaved = unsaved_](const std::vector<Change>& batch) {
                  std::vector<Change> all;
                  {
                      std::lock_guard guard(unsaved->lock);
                      all = unsaved->changes;
                  }
                  // Older leftovers go first to keep the order of play: two left over and three
                  // new ones make one save of five.
                  all.insert(all.end(), batch.begin(), batch.end());
                  // Another copy holding the lock is saving: tried again
                  // once it may be done, merged with what it wrote.
                  SaveResult result = Save(all);
                  if (result == SaveResult::Busy) {
                      {
                          std::lock_guard guard(unsaved->lock);
                          unsaved->changes = all; // shown meanwhile
                      }
                      for (int tries = 0; result == SaveResult::Busy && tries < BusyTries; ++tries) {
                          std::this_thread::sleep_for(BusyPause);
                          result = Save(all);
                      }
                  }
                  // Kept for a newer version: that version counts them.
                  const bool saved = result == SaveResult::Saved || result == SaveResult::KeptForNewer;
                  std::lock_guard guard(unsaved->lock);
                  // Replacing the whole list loses nothing, since only this callback changes it
                  // and the writer runs one save at a time.
                  unsaved->changes = saved ? std::vector<Change>{} : std::move(all);
                  return storage::BackgroundWriter<Change>::FollowUp();
              })
{
}

LoadResult GameRecorder::LoadWithUnsaved(Records* records, Unsaved& unsaved)
{
    const LoadResult how = records::Load(records);
    std::lock_guard guard(unsaved.lock);
    for (const Change& change : unsaved.changes)
        Apply(*records, change);
    return how;
}

// Does not wait for queued changes; call Flush first if they must be included.
LoadResult GameRecorder::Load(Records* records) const { return LoadWithUnsaved(records, *unsaved_); }

void GameRecorder::LoadInBackground(std::chrono::milliseconds flushBound, Delivery deliver) const
{
    // Captures shared state instead of this, so the thread can go on after the recorder is gone.
    std::thread([flush = writer_.Flusher(), unsaved = unsaved_, flushBound, deliver = std::move(deliver)] {
        // The result is ignored: when the bound runs out, the load goes ahead with what is there.
        flush(flushBound);
        Records records;
        const LoadResult how = LoadWithUnsaved(&records, *unsaved);
        deliver(std::move(records), how);
    }).detach();
}

void GameRecorder::GameDealt(int colorCount, DealNumber)
{
    Change started;
    started.colorCount = colorCount;
    started.started = 1;
    writer_.Submit(started);
    // Forgetting the last game keeps a par that arrives after a new deal from being recorded.
    lastFinished_.reset();
    lastFinishedDay_.reset();
}

void GameRecorder::GameFinishedWithPar(const GameSummary& summary, int par, std::optional<Day> daily, bool late)
{
    Game game;
    const QDateTime now = QDateTime::currentDateTime();
    // Drops the milliseconds: 10:00:00.750 is kept as 10:00:00.
    game.finishedAt = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    game.score = summary.score;
    game.longestChain = summary.longestChain;
    game.deal = summary.deal;
    game.par = par;
    game.assisted = summary.assisted;
    Change finished;
    finished.colorCount = summary.colorCount;
    finished.finished = game;
    // A game a hint helped is never the day's best nor part of a streak.
    if (daily && !summary.assisted) {
        finished.daily = QDate(daily->year, daily->month, daily->day);
        finished.late = late;
    }
    writer_.Submit(finished);
    lastFinished_ = game;
    lastFinishedDay_ = finished.daily;
    lastFinishedColorCount_ = summary.colorCount;
}

void GameRecorder::ParOfLastFinished(int par)
{
    // Only a positive par for a remembered game without one gets through. Once 9500 is stored
    // below, a second call does nothing.
    if (!lastFinished_ || lastFinished_->par > 0 || par <= 0)
        return;
    Game late = *lastFinished_;
    late.par = par;
    Change found;
    found.colorCount = lastFinishedColorCount_;
    found.parFound = late;
    found.daily = lastFinishedDay_;
    // Queued after the finish itself, and the writer keeps that order.
    writer_.Submit(found);
    lastFinished_ = late;
}

void GameRecorder::GameAbandoned(const GameSummary& summary)
{
    Change abandoned;
    abandoned.colorCount = summary.colorCount;
    abandoned.abandoned = 1;
    writer_.Submit(abandoned);
}

} // namespace pelmora::records

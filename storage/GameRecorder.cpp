#include "GameRecorder.h"

#include "Settings.h"

namespace pelmora::records {

GameRecorder::GameRecorder()
    : writer_(storage::Waiting::EveryInOrder, settings::CloseLockWait + std::chrono::seconds(1),
              [unsaved = unsaved_](const std::vector<Change>& batch) {
                  std::vector<Change> all;
                  {
                      std::lock_guard guard(unsaved->lock);
                      all = unsaved->changes;
                  }
                  all.insert(all.end(), batch.begin(), batch.end());
                  const bool saved = Save(all) == SaveResult::Saved;
                  std::lock_guard guard(unsaved->lock);
                  unsaved->changes = saved ? std::vector<Change>{} : std::move(all);
              })
{
}

LoadResult GameRecorder::Load(Records* records) const
{
    const LoadResult how = records::Load(records);
    std::lock_guard guard(unsaved_->lock);
    for (const Change& change : unsaved_->changes)
        Apply(*records, change);
    return how;
}

void GameRecorder::GameDealt(int colorCount)
{
    Change started;
    started.colorCount = colorCount;
    started.started = 1;
    writer_.Submit(started);
    lastFinished_.reset();
}

void GameRecorder::GameFinished(const GameSummary& summary)
{
    Game game;
    const QDateTime now = QDateTime::currentDateTime();
    game.finishedAt = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    game.score = summary.score;
    game.longestChain = summary.longestChain;
    Change finished;
    finished.colorCount = summary.colorCount;
    finished.finished = game;
    writer_.Submit(finished);
    lastFinished_ = game;
    lastFinishedColorCount_ = summary.colorCount;
}

void GameRecorder::GameAbandoned(const GameSummary& summary)
{
    Change abandoned;
    abandoned.colorCount = summary.colorCount;
    abandoned.abandoned = 1;
    writer_.Submit(abandoned);
}

} // namespace pelmora::records

#include "GameRecorder.h"

#include "Settings.h"

namespace pelmora::records {

GameRecorder::GameRecorder()
    : writer_(storage::Waiting::EveryInOrder, settings::CloseLockWait + std::chrono::seconds(1),
              [](const std::vector<Change>& changes) { Save(changes); })
{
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

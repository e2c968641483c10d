#pragma once

#include "GameRecorder.h"
#include "Records.h"
#include "ThreadRelay.h"

#include <QDialog>

#include <functional>
#include <optional>

class QTableWidget;

namespace pelmora {

// The records box: per colour mode, the ten best games as a table (rank,
// score, longest chain, date) and the statistics as a second table, in the
// game's own light look under any theme. The newest game, when the box is
// opened right after it, is marked and selected.
class RecordsBox : public QDialog {
    Q_OBJECT

public:
    // newest: the game just finished and its colour count, if any; today:
    // the day the streak and the day's best are read for.
    RecordsBox(const records::Records& shown, records::LoadResult how, std::optional<records::Game> newest,
               int newestColorCount, const QDate& today, QWidget* parent);

    // Reads the records off the window's thread (a big file, a lock another
    // copy holds, a slow disk), after what this copy has just added is on
    // disk (bounded), and opens the box over parent, window-modal, once
    // read. read runs on parent's thread first and says whether the box is
    // still wanted. Never at start-up: only when asked for.
    static void ReadThenOpen(const records::GameRecorder& recorder, const QDate& today, ThreadRelay::Post post,
                             QWidget* parent, std::function<bool()> read);

    // The tables, for tests: the best games and the statistics of a mode.
    QTableWidget* BestTable(int colorCount) const;
    QTableWidget* StatsTable(int colorCount) const;

private:
    QWidget* ModePage(const records::ModeRecords& mode, int colorCount, const std::optional<records::Game>& newest);

    QTableWidget* best_[2] = {};
    QTableWidget* stats_[2] = {};
};

} // namespace pelmora

#pragma once

#include "Records.h"

#include <QDialog>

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
    // newest: the game just finished and its colour count, if any.
    RecordsBox(const records::Records& shown, records::LoadResult how, std::optional<records::Game> newest,
               int newestColorCount, QWidget* parent);

    // The tables, for tests: the best games and the statistics of a mode.
    QTableWidget* BestTable(int colorCount) const;
    QTableWidget* StatsTable(int colorCount) const;

private:
    QWidget* ModePage(const records::ModeRecords& mode, int colorCount, const std::optional<records::Game>& newest);

    QTableWidget* best_[2] = {};
    QTableWidget* stats_[2] = {};
};

} // namespace pelmora

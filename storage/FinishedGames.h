#pragma once

#include "Records.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Finished games a copy of the game could not add to a records file of a
// newer version than its own, kept for that version: one line a game,
// appended to "finished.txt" beside the records, under a lock of its own.
// Every version from this one on adds them to the records it writes and
// then removes the file. A line holds the fields below in this order; a
// later version may add fields after them, which this one passes over, so
// that it never has to stop keeping games for a newer one.
namespace pelmora::records {

QString FinishedGamesPath();

// "Finished=2026-12-14T10:00:00+09:00,6,9000,20,1234,9500,0,2026-12-14,0":
// finished at, colours, score, longest chain, deal ("-": not known), par
// (0: not known), 1 when a hint helped, the day's deal's day ("-": none),
// 1 when that day was played later than the day (absent in lines of the
// version before: 0).
QByteArray FinishedLine(const Change& change);
// Nothing when the line is not one (a field out of its range costs the
// line, as everywhere in the records).
std::optional<Change> ReadFinishedLine(const QByteArray& line);

// Appends the finished games among changes, each on its own line, and has
// them on disk before it returns; the caller holds the lock. False when
// they could not be written (nothing there is lost).
bool AppendFinishedGames(const std::vector<Change>& changes);

// The games kept in the file; *found says whether there is one to remove
// once they are in the records.
std::vector<Change> ReadFinishedGames(bool* found);

} // namespace pelmora::records

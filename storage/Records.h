#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// The records of finished games, per colour mode: the ten best games and
// counts of every game, in a plain text file of their own in the user's
// data folder ($XDG_DATA_HOME, else ~/.local/share), "Orvane/Pelmora/records.txt".
// Written with the settings' discipline: under the same kind of lock,
// replaced whole, merged with what is on disk just before, so that two
// copies of the game finishing games at once both keep theirs.
namespace pelmora::records {

// 2: games keep their deal, par and whether a hint helped; the day's deals.
// 3: each day's deal keeps its par and whether it was played on its day;
//    each mode its last finished games.
inline constexpr int Version = 3;
inline constexpr int KeptGames = 10; // per colour mode
inline constexpr int KeptRecent = 50; // the last finished games, per colour mode

struct Game {
    Game() = default;
    Game(QDateTime at, int points, int chain) : finishedAt(std::move(at)), score(points), longestChain(chain) {}

    QDateTime finishedAt; // local time, to the second
    int score = 0;
    int longestChain = 0;
    std::optional<unsigned long long> deal; // unknown in files before deal numbers
    int par = 0;                            // the best found score; 0: unknown
    bool assisted = false;                  // a hint was shown
    bool operator==(const Game&) const = default;
    // The score as a percentage of the par (rounded), when the par is known.
    std::optional<int> PercentOfPar() const;
};

struct ModeRecords {
    int started = 0;
    int finished = 0;
    int abandoned = 0;
    long long scoreSum = 0; // of finished games, for their average; at most MaxCount x MaxHiScore
    int bestScore = 0;      // of every finished game, kept or not
    int longestChain = 0;   // ever
    std::vector<Game> best; // at most KeptGames, best first; never assisted games
    std::vector<Game> recent; // the last KeptRecent finished, oldest first; assisted ones too
    int assisted = 0;       // finished games a hint helped
    long long percentSum = 0; // of finished games with a par: their percentages
    int withPar = 0;          // and how many
    bool operator==(const ModeRecords&) const = default;
};

// The last finished games' share of the par at a glance: how many there
// are, and of those with a par and no hint the last, the average and the
// best share, and whether the shares go up or down.
struct ShareHistory {
    enum class Trend { Unknown, Up, Level, Down };
    int games = 0;    // finished games kept
    int assisted = 0; // of them, a hint helped
    int measured = 0; // with a par and no hint: the figures below are theirs
    std::optional<int> last, average, best;
    Trend trend = Trend::Unknown;
    bool operator==(const ShareHistory&) const = default;
};
// The trend is the least-squares line through the measured shares: up or
// down when it rises or falls by TrendPoints or more over them.
inline constexpr int TrendPoints = 5;
ShareHistory HistoryOf(const std::vector<Game>& recent);

// The day's deal: per local date, the best score of its deal, its par
// (0: unknown) and whether it was played on that very day (a day come back
// to later is kept too, but counts for no streak).
struct DailyRecord {
    QDate day;
    int best = 0;
    int par = 0;
    bool onItsDay = true;
    bool operator==(const DailyRecord&) const = default;
    // The best as a percentage of the par (rounded), when the par is known.
    std::optional<int> PercentOfPar() const;
};
inline constexpr int KeptDays = 400;

// Days in a row with a finished day's deal, first to last: a streak of
// years is one of them.
struct DayRun {
    QDate first, last;
    bool operator==(const DayRun&) const = default;
    int Length() const { return int(first.daysTo(last)) + 1; }
};
inline constexpr int KeptRuns = 400;

struct Records {
    std::array<ModeRecords, 2> modes; // six colours, seven colours
    // Oldest first, at most KeptDays and KeptRuns. Past those, what goes
    // is what lies farthest from the day added last: days later than
    // today (a clock that was years ahead) never push today out.
    std::vector<DailyRecord> days;
    std::vector<DayRun> runs; // apart by a day or more, none touching the next
    bool operator==(const Records&) const = default;

    // Consecutive days with a finished day's deal, up to today (or
    // yesterday, when today's is still to be played); days later than
    // today are not counted.
    int Streak(const QDate& today) const;
    // The most days in a row ever played.
    int LongestStreak() const;
    // The best score of a day's deal, when it was played.
    std::optional<int> BestOn(const QDate& day) const;
    const DailyRecord* DayRecord(const QDate& day) const;

    static std::size_t IndexOf(int colorCount) { return colorCount == 7 ? 1 : 0; }
    ModeRecords& Mode(int colorCount) { return modes[IndexOf(colorCount)]; }
    const ModeRecords& Mode(int colorCount) const { return modes[IndexOf(colorCount)]; }
};

// What one event adds: a game started, finished or abandoned.
struct Change {
    int colorCount = 6;
    int started = 0;
    int abandoned = 0;
    std::optional<Game> finished;
    // A finished game that was a day's deal: that day, and whether it was
    // played later than the day (then it counts for no streak). With
    // parFound: the day whose par that is.
    std::optional<QDate> daily;
    bool late = false;
    // The par of a game finished before its par was found: that game (found
    // by its time, deal and score among the best, and without a par) gets
    // it, and the mode's share of the par counts it.
    std::optional<Game> parFound;
};

// Adds change to records: counts, sums and bests, the finished game placed
// among the best by score (ties: the earlier game first), the list cut to
// KeptGames.
void Apply(Records& records, const Change& change);

enum class ReadResult {
    Read,     // *records holds the file's records (none when it is absent)
    Unusable, // not records this program can read: to be kept aside
    Newer,    // written by a later version: to be left alone
};

// Reads the text of a records file. A line that cannot be read costs itself
// alone: it is passed over and counted in *skipped (when given).
ReadResult Parse(const QByteArray& text, Records* records, int* skipped = nullptr);

// When a game finished, as the file keeps it: local time with its offset
// from UTC ("2026-03-29T03:30:00+02:00"); the form without an offset that
// earlier versions wrote is read too. An invalid QDateTime when it is not
// a time.
QDateTime ParseFinishedAt(const QByteArray& text);
QByteArray FormatFinishedAt(const QDateTime& at);
QByteArray Format(const Records& records);

QString RecordsFilePath();

enum class LoadResult { Loaded, Newer, Unreadable };
// The records on disk; empty ones when there is no file. A file that is not
// records reads as empty ones (it is kept aside at the next save).
LoadResult Load(Records* records);

enum class SaveResult {
    Saved,
    Newer,      // the file is of a later version: left alone, the games not kept
    KeptForNewer, // the same, and the finished games kept for that version (FinishedGames.h)
    NotRecords, // a link to a file that is not records: left alone
    Busy,       // another held the lock throughout: nothing written, to be tried again
    Failed,
};
// Applies the changes to the records on disk, under the lock: a file that
// cannot be read as records is kept aside (".broken", never over an earlier
// copy) and the records start again; a file of a newer version is left
// alone, and its finished games kept beside it for that version
// (KeptForNewer; Newer when they could not be); a link to a file that is not records is left
// alone too (said once) and NotRecords returned. A file is never replaced
// unless its bytes were kept first (through a link, the linked file's).
// Games kept for a newer version by another copy are added to the records
// written.
SaveResult Save(const std::vector<Change>& changes);

} // namespace pelmora::records

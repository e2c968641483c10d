#include "Records.h"

#include "Decimal.h"
#include "FinishedGames.h"
#include "ParSearch.h"

#include "SafeFile.h"
#include "Settings.h"
#include "XdgFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pelmora::records {

namespace {

// A records file stays a few kilobytes; a larger one is not ours.
constexpr qsizetype MaxFileBytes = 1 << 20;
constexpr long long MaxCount = 1'000'000'000;
const QByteArray Magic = "Pelmora records ";
constexpr long long MaxScoreSum = MaxCount * MaxHiScore;

QString DataFolder() { return storage::XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::optional<long long> Number(const QByteArray& text, long long limit)
{
    return ParseDecimal(std::string_view(text.constData(), std::size_t(text.size())), limit);
}

// A whole number of exactly n digits at text[at].
std::optional<int> Digits(const QByteArray& text, qsizetype at, int n)
{
    if (at + n > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}


// A finish time as written, checked but not yet made a QDateTime (which
// costs far more than reading it: a large file's games are only checked,
// and only those that rank among the best are made one).
struct WrittenTime {
    QDate date;
    QTime time;
    std::optional<int> offset; // seconds east of UTC, when written
};

std::optional<WrittenTime> ReadWrittenTime(const QByteArray& text)
{
    const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || text.size() < 19 || text[4] != '-'
        || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    WrittenTime written{QDate(*year, *month, *day), QTime(*hour, *minute, *second), std::nullopt};
    if (!written.date.isValid() || !written.time.isValid())
        return std::nullopt;
    if (text.size() == 19)
        return written;
    const auto offsetHours = Digits(text, 20, 2), offsetMinutes = Digits(text, 23, 2);
    if (text.size() != 25 || (text[19] != '+' && text[19] != '-') || text[22] != ':' || !offsetHours
        || !offsetMinutes || *offsetHours > 14 || *offsetMinutes > 59)
        return std::nullopt;
    written.offset = (text[19] == '-' ? -1 : 1) * (*offsetHours * 3600 + *offsetMinutes * 60);
    return written;
}

// The moment a written time names, in local time. The form without an
// offset is local time; one that the local time zone skips (a
// daylight-saving gap) is taken with the offset before the gap.
QDateTime MomentOf(const WrittenTime& written)
{
    if (written.offset)
        return QDateTime(written.date, written.time, QTimeZone(*written.offset)).toLocalTime();
    const QDateTime local(written.date, written.time);
    if (local.isValid() && local.time() == written.time)
        return local;
    const int before = QDateTime(written.date.addDays(-1), QTime(12, 0)).offsetFromUtc();
    return QDateTime(written.date, written.time, QTimeZone(before)).toLocalTime();
}

} // namespace

QDateTime ParseFinishedAt(const QByteArray& text)
{
    const auto written = ReadWrittenTime(text);
    return written ? MomentOf(*written) : QDateTime();
}

QByteArray FormatFinishedAt(const QDateTime& at)
{
    const QDateTime local = at.toLocalTime();
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + (offset < 0 ? '-' : '+')
        + QByteArray::number(minutes / 60).rightJustified(2, '0') + ':'
        + QByteArray::number(minutes % 60).rightJustified(2, '0');
}

namespace {

// Best first: the higher score, and of equal ones the earlier game.
bool Better(const Game& a, const Game& b)
{
    return a.score != b.score ? a.score > b.score : a.finishedAt < b.finishedAt;
}

void Keep(std::vector<Game>& games, const Game& game)
{
    games.insert(std::upper_bound(games.begin(), games.end(), game, Better), game);
    if (games.size() > static_cast<std::size_t>(KeptGames))
        games.resize(KeptGames);
}

// Cuts a list in date order to at most kept entries, each time dropping the
// end that lies farther from the day added (the oldest, unless days later
// than it outnumber the rest).
template <typename Entry, typename DayOf>
void TrimAround(std::vector<Entry>& list, std::size_t kept, const QDate& added, DayOf dayOf)
{
    while (list.size() > kept) {
        if (added.daysTo(dayOf(list.back())) > dayOf(list.front()).daysTo(added))
            list.pop_back();
        else
            list.erase(list.begin());
    }
}

// A day's best, in date order; one entry a day, the better score kept.
void KeepDay(std::vector<DailyRecord>& days, const DailyRecord& record)
{
    const auto at = std::lower_bound(days.begin(), days.end(), record.day,
                                     [](const DailyRecord& d, const QDate& day) { return d.day < day; });
    if (at != days.end() && at->day == record.day) {
        at->best = std::max(at->best, record.best);
        at->par = std::max(at->par, record.par);
        at->onItsDay = at->onItsDay || record.onItsDay;
    } else
        days.insert(at, record);
    TrimAround(days, KeptDays, record.day, [](const DailyRecord& d) { return d.day; });
}

// Days first..last played: joined with every run they touch or meet.
void KeepRun(std::vector<DayRun>& runs, DayRun run)
{
    auto at = std::lower_bound(runs.begin(), runs.end(), run.first,
                               [](const DayRun& r, const QDate& first) { return r.last.addDays(1) < first; });
    while (at != runs.end() && at->first <= run.last.addDays(1)) {
        run.first = std::min(run.first, at->first);
        run.last = std::max(run.last, at->last);
        at = runs.erase(at);
    }
    runs.insert(at, run);
    TrimAround(runs, KeptRuns, run.last, [](const DayRun& r) { return r.last; });
}

// The fields of a game line, all but the time, which is only checked:
// nothing when they cannot be read. Version 1 wrote three fields; later
// ones add the deal, the par and whether a hint helped ("-" for a deal not
// known).
std::optional<std::pair<Game, WrittenTime>> ReadGameFields(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() != 3 && parts.size() != 6)
        return std::nullopt;
    const auto written = ReadWrittenTime(parts[0].trimmed());
    const auto score = Number(parts[1].trimmed(), rules::HighestGameScore);
    const auto chain = Number(parts[2].trimmed(), rules::BlocksPerGame);
    if (!written || !score || !chain)
        return std::nullopt;
    Game game;
    game.score = static_cast<int>(*score);
    game.longestChain = static_cast<int>(*chain);
    if (parts.size() == 6) {
        const QByteArray deal = parts[3].trimmed();
        const auto number = Number(deal, 9'999'999'999LL);
        const auto par = Number(parts[4].trimmed(), rules::HighestGameScore);
        const QByteArray assisted = parts[5].trimmed();
        if ((deal != "-" && !number) || !par || (assisted != "0" && assisted != "1"))
            return std::nullopt;
        if (number)
            game.deal = static_cast<unsigned long long>(*number);
        game.par = static_cast<int>(*par);
        game.assisted = assisted == "1";
    }
    return std::pair(game, *written);
}

QByteArray GameFields(const Game& game)
{
    return FormatFinishedAt(game.finishedAt) + ',' + QByteArray::number(game.score) + ','
        + QByteArray::number(game.longestChain) + ',' + (game.deal ? QByteArray::number(*game.deal) : QByteArray("-"))
        + ',' + QByteArray::number(game.par) + ',' + (game.assisted ? "1" : "0");
}

// A game line of the best: false when it cannot be read. It is added to
// best when it ranks there; only then is its time made a QDateTime.
bool ReadGame(const QByteArray& text, std::vector<Game>& best)
{
    auto fields = ReadGameFields(text);
    if (!fields)
        return false;
    Game& game = fields->first;
    if (game.assisted)
        return false; // a game a hint helped is never among the best
    if (best.size() >= static_cast<std::size_t>(KeptGames) && game.score < best.back().score)
        return true; // read, but ranks below the kept ones
    game.finishedAt = MomentOf(fields->second);
    Keep(best, game);
    return true;
}

// A line of the last games, in the order they finished.
void KeepRecent(std::vector<Game>& recent, const Game& game)
{
    recent.push_back(game);
    if (recent.size() > static_cast<std::size_t>(KeptRecent))
        recent.erase(recent.begin(), recent.end() - KeptRecent);
}

bool ReadRecent(const QByteArray& text, std::vector<Game>& recent)
{
    auto fields = ReadGameFields(text);
    if (!fields)
        return false;
    fields->first.finishedAt = MomentOf(fields->second);
    KeepRecent(recent, fields->first);
    return true;
}

QDate ReadDate(const QByteArray& text)
{
    return text.size() == 10 ? QDate::fromString(QString::fromLatin1(text), Qt::ISODate) : QDate();
}

// A day line: "2026-12-14,9480,8830,1": the day, its best, its par and 1
// when it was played on the day (0: later). Version 2 wrote the first two,
// of days played on the day. Such a day is one of the days played in a row
// too; fields after these, of a later version's, are passed over.
bool ReadDay(const QByteArray& text, Records& records)
{
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() != 2 && parts.size() < 4)
        return false;
    DailyRecord record;
    record.day = ReadDate(parts[0].trimmed());
    const auto best = Number(parts[1].trimmed(), rules::HighestGameScore);
    if (!record.day.isValid() || !best)
        return false;
    record.best = static_cast<int>(*best);
    if (parts.size() >= 4) {
        const auto par = Number(parts[2].trimmed(), rules::HighestGameScore);
        const QByteArray onItsDay = parts[3].trimmed();
        if (!par || (onItsDay != "0" && onItsDay != "1"))
            return false;
        record.par = static_cast<int>(*par);
        record.onItsDay = onItsDay == "1";
    }
    KeepDay(records.days, record);
    if (record.onItsDay)
        KeepRun(records.runs, {record.day, record.day});
    return true;
}

// A run line: "2025-01-01,2026-12-14", days played in a row.
bool ReadRun(const QByteArray& text, Records& records)
{
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() != 2)
        return false;
    const QDate first = ReadDate(parts[0].trimmed()), last = ReadDate(parts[1].trimmed());
    if (!first.isValid() || !last.isValid() || last < first)
        return false;
    KeepRun(records.runs, {first, last});
    return true;
}

// The file's section of each colour mode, in the order of Records::modes.
constexpr std::array<const char*, 2> ModeSections{"[Mode6]", "[Mode7]"};

// Every count of a mode, by its key in the file: the field it is (a count
// or a sum), the largest value read, and the most a value counts for (a
// larger one is read as that).
struct ModeKey {
    const char* key;
    int ModeRecords::*count;
    long long ModeRecords::*sum;
    long long limit;
    long long most;
    long long Get(const ModeRecords& m) const { return count ? m.*count : m.*sum; }
    void Set(ModeRecords& m, long long v) const
    {
        v = std::min(v, most);
        if (count)
            m.*count = static_cast<int>(v);
        else
            m.*sum = v;
    }
};
const ModeKey ModeKeys[] = {
    {"Started", &ModeRecords::started, nullptr, MaxCount, MaxCount},
    {"Finished", &ModeRecords::finished, nullptr, MaxCount, MaxCount},
    {"Abandoned", &ModeRecords::abandoned, nullptr, MaxCount, MaxCount},
    {"ScoreSum", nullptr, &ModeRecords::scoreSum, MaxScoreSum, MaxScoreSum},
    {"BestScore", &ModeRecords::bestScore, nullptr, rules::HighestGameScore, rules::HighestGameScore},
    {"LongestChain", &ModeRecords::longestChain, nullptr, rules::BlocksPerGame, rules::BlocksPerGame},
    {"Assisted", &ModeRecords::assisted, nullptr, MaxCount, MaxCount},
    {"PercentSum", nullptr, &ModeRecords::percentSum, MaxScoreSum, MaxScoreSum},
    {"WithPar", &ModeRecords::withPar, nullptr, MaxCount, MaxCount},
};

} // namespace

void Apply(Records& records, const Change& change)
{
    ModeRecords& mode = records.Mode(change.colorCount);
    mode.started = static_cast<int>(std::min<long long>(MaxCount, mode.started + change.started));
    mode.abandoned = static_cast<int>(std::min<long long>(MaxCount, mode.abandoned + change.abandoned));
    if (change.finished) {
        const Game& game = *change.finished;
        mode.finished = static_cast<int>(std::min<long long>(MaxCount, mode.finished + 1));
        mode.scoreSum = std::min(MaxScoreSum, mode.scoreSum + game.score);
        mode.bestScore = std::max(mode.bestScore, game.score);
        mode.longestChain = std::max(mode.longestChain, game.longestChain);
        if (game.assisted)
            mode.assisted = static_cast<int>(std::min<long long>(MaxCount, mode.assisted + 1LL));
        else
            Keep(mode.best, game);
        KeepRecent(mode.recent, game);
        if (const auto percent = game.PercentOfPar()) {
            mode.percentSum = std::min(MaxScoreSum, mode.percentSum + *percent);
            mode.withPar = static_cast<int>(std::min<long long>(MaxCount, mode.withPar + 1LL));
        }
        if (change.daily) {
            KeepDay(records.days, {*change.daily, game.score, game.par, !change.late});
            if (!change.late)
                KeepRun(records.runs, {*change.daily, *change.daily});
        }
    }
    if (change.parFound) {
        const Game& late = *change.parFound;
        const auto percent = late.PercentOfPar();
        if (!percent)
            return;
        for (std::vector<Game>* games : {&mode.best, &mode.recent})
            for (Game& kept : *games)
                if (kept.par == 0 && kept.finishedAt == late.finishedAt && kept.deal == late.deal
                    && kept.score == late.score)
                    kept.par = late.par;
        if (change.daily)
            for (DailyRecord& day : records.days)
                if (day.day == *change.daily && day.par == 0)
                    day.par = late.par;
        mode.percentSum = std::min(MaxScoreSum, mode.percentSum + *percent);
        mode.withPar = static_cast<int>(std::min<long long>(MaxCount, mode.withPar + 1LL));
    }
}

std::optional<int> Game::PercentOfPar() const
{
    if (par <= 0)
        return std::nullopt;
    return PercentOf(score, par);
}

int Records::Streak(const QDate& today) const
{
    // The run that holds today, else yesterday, counted up to that day.
    for (const QDate& to : {today, today.addDays(-1)})
        for (const DayRun& run : runs)
            if (run.first <= to && to <= run.last)
                return int(run.first.daysTo(to)) + 1;
    return 0;
}

int Records::LongestStreak() const
{
    int longest = 0;
    for (const DayRun& run : runs)
        longest = std::max(longest, run.Length());
    return longest;
}

ShareHistory HistoryOf(const std::vector<Game>& recent)
{
    ShareHistory history;
    history.games = int(recent.size());
    std::vector<int> shares;
    for (const Game& game : recent) {
        history.assisted += game.assisted;
        if (const auto percent = game.PercentOfPar(); percent && !game.assisted)
            shares.push_back(*percent);
    }
    history.measured = int(shares.size());
    if (shares.empty())
        return history;
    history.last = shares.back();
    long long sum = 0;
    for (int share : shares)
        sum += share;
    history.average = int(std::lround(double(sum) / double(shares.size())));
    history.best = *std::max_element(shares.begin(), shares.end());
    if (shares.size() >= 2) {
        // The least-squares slope, times the span it covers.
        const double n = double(shares.size()), meanX = (n - 1) / 2, meanY = double(sum) / n;
        double across = 0, spread = 0;
        for (std::size_t i = 0; i < shares.size(); ++i) {
            across += (double(i) - meanX) * (shares[i] - meanY);
            spread += (double(i) - meanX) * (double(i) - meanX);
        }
        const double rise = across / spread * (n - 1);
        history.trend = rise >= TrendPoints    ? ShareHistory::Trend::Up
                        : rise <= -TrendPoints ? ShareHistory::Trend::Down
                                               : ShareHistory::Trend::Level;
    }
    return history;
}

std::optional<int> DailyRecord::PercentOfPar() const
{
    if (par <= 0)
        return std::nullopt;
    return PercentOf(best, par);
}

const DailyRecord* Records::DayRecord(const QDate& day) const
{
    const auto at = std::lower_bound(days.begin(), days.end(), day,
                                     [](const DailyRecord& d, const QDate& on) { return d.day < on; });
    return at != days.end() && at->day == day ? &*at : nullptr;
}

std::optional<int> Records::BestOn(const QDate& day) const
{
    if (const DailyRecord* record = DayRecord(day))
        return record->best;
    return std::nullopt;
}

ReadResult Parse(const QByteArray& text, Records* records, int* skipped)
{
    *records = Records{};
    int skippedHere = 0;
    if (!skipped)
        skipped = &skippedHere;
    *skipped = 0;
    if (text.isEmpty())
        return ReadResult::Read;
    QList<QByteArray> lines = text.split('\n');
    QByteArray first = lines.takeFirst().trimmed();
    if (first.startsWith("\xef\xbb\xbf")) // a byte order mark, as some editors and sync tools add
        first.remove(0, 3);
    if (!first.startsWith(Magic))
        return ReadResult::Unusable;
    const auto version = Number(first.mid(Magic.size()), MaxCount);
    if (!version)
        return ReadResult::Unusable;
    if (*version > Version)
        return ReadResult::Newer;
    ModeRecords* mode = nullptr;
    bool daily = false;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const auto section = std::find(ModeSections.begin(), ModeSections.end(), line);
        if (section != ModeSections.end()) {
            mode = &records->modes[std::size_t(section - ModeSections.begin())];
            daily = false;
            continue;
        }
        if (line == "[Daily]") {
            mode = nullptr;
            daily = true;
            continue;
        }
        if (daily) {
            const bool read = line.startsWith("Day=")   ? ReadDay(line.mid(4), *records)
                              : line.startsWith("Run=") ? ReadRun(line.mid(4), *records)
                                                        : false;
            if (!read)
                ++*skipped;
            continue;
        }
        // A line that cannot be read costs itself alone.
        const qsizetype eq = line.indexOf('=');
        if (!mode || eq <= 0) {
            ++*skipped;
            continue;
        }
        const QByteArray key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (key == "Game" || key == "Last") {
            if (!(key == "Game" ? ReadGame(value, mode->best) : ReadRecent(value, mode->recent)))
                ++*skipped;
            continue;
        }
        const auto known = std::find_if(std::begin(ModeKeys), std::end(ModeKeys),
                                         [&](const ModeKey& k) { return key == k.key; });
        const auto n = known != std::end(ModeKeys) ? Number(value, known->limit) : std::nullopt;
        if (n)
            known->Set(*mode, *n);
        else
            ++*skipped;
    }
    return ReadResult::Read;
}

QByteArray Format(const Records& records)
{
    QByteArray out = Magic + QByteArray::number(Version) + '\n';
    out += "# Pelmora's finished games per colour mode: counts, the ten best games and\n"
           "# the last fifty (finished at, score, longest chain, deal, best found score,\n"
           "# 1 when a hint helped), each day's deal (its best score, best found score, 1 when played\n"
           "# on its day) and the runs of days played on their day.\n";
    for (std::size_t m = 0; m < records.modes.size(); ++m) {
        const ModeRecords& mode = records.modes[m];
        out += QByteArray("\n") + ModeSections[m] + '\n';
        for (const ModeKey& key : ModeKeys)
            out += QByteArray(key.key) + '=' + QByteArray::number(key.Get(mode)) + '\n';
        for (const Game& game : mode.best)
            out += "Game=" + GameFields(game) + '\n';
        for (const Game& game : mode.recent)
            out += "Last=" + GameFields(game) + '\n';
    }
    if (!records.days.empty() || !records.runs.empty()) {
        out += "\n[Daily]\n";
        for (const DailyRecord& day : records.days)
            out += "Day=" + day.day.toString(Qt::ISODate).toLatin1() + ',' + QByteArray::number(day.best) + ','
                + QByteArray::number(day.par) + ',' + (day.onItsDay ? "1" : "0") + '\n';
        // The days played in a row, for streaks longer than the days kept.
        for (const DayRun& run : records.runs)
            out += "Run=" + run.first.toString(Qt::ISODate).toLatin1() + ','
                + run.last.toString(Qt::ISODate).toLatin1() + '\n';
    }
    return out;
}

QString RecordsFilePath()
{
    return DataFolder() + '/' + QLatin1String(settings::Application) + '/' + QLatin1String(settings::Section)
        + QLatin1String("/records.txt");
}

LoadResult Load(Records* records)
{
    QByteArray text;
    *records = Records{};
    const auto read = storage::safefile::ReadRegular(RecordsFilePath(), MaxFileBytes, &text);
    if (read == storage::safefile::ReadResult::Absent)
        return LoadResult::Loaded;
    if (read != storage::safefile::ReadResult::Read)
        return LoadResult::Unreadable;
    switch (Parse(text, records)) {
    case ReadResult::Read:
        return LoadResult::Loaded;
    case ReadResult::Newer:
        *records = Records{};
        return LoadResult::Newer;
    case ReadResult::Unusable:
        *records = Records{};
        return LoadResult::Unreadable;
    }
    return LoadResult::Unreadable;
}

SaveResult Save(const std::vector<Change>& changes)
{
    namespace safefile = storage::safefile;
    static safefile::SaveReports reports{"the records"};
    static bool keptReported = false, notOursReported = false;
    static bool keptForNewerReported = false;
    const QString path = RecordsFilePath();
    bool newer = false, notRecords = false;
    using safefile::Merged;
    // Games kept for a newer version are added to the records this one
    // writes while their own lock is held, and their file removed after.
    const QString finishedPath = FinishedGamesPath();
    std::optional<safefile::FileLock> finishedLock;
    bool finishedFound = false;
    // A link to a file that is not records (a notes file, a shell's start-up
    // file) is somebody's on purpose or by mistake: it is left alone, never
    // kept aside and replaced.
    const auto leaveAlone = [&] {
        notRecords = true;
        safefile::ReportOnce(&notOursReported, "leaving alone a file that is not records, which records.txt links to:",
                             path);
        return Merged{Merged::Keep, {}};
    };
    const auto merge = [&](safefile::ReadResult read, QByteArray& text) -> Merged {
        Records records;
        switch (read) {
        case safefile::ReadResult::Absent:
            break;
        case safefile::ReadResult::Read: {
            int skipped = 0;
            switch (Parse(text, &records, &skipped)) {
            case ReadResult::Read:
                // Lines that could not be read are dropped from the new
                // file, and kept in a copy of the old one.
                if (skipped > 0) {
                    if (!safefile::KeepAside(path, text, QStringLiteral(".broken")))
                        return {Merged::Fail, {}};
                    safefile::ReportOnce(&keptReported, "kept a copy of records with lines it could not read:", path);
                }
                break;
            case ReadResult::Newer:
                newer = true;
                return {Merged::Keep, {}};
            case ReadResult::Unusable:
                if (QFileInfo(path).isSymLink())
                    return leaveAlone();
                if (!safefile::KeepAside(path, text, QStringLiteral(".broken")))
                    return {Merged::Fail, {}};
                safefile::ReportOnce(&keptReported, "kept aside records it could not read:", path);
                records = Records{};
                break;
            }
            break;
        }
        case safefile::ReadResult::TooLarge:
            if (QFileInfo(path).isSymLink())
                return leaveAlone();
            if (!safefile::KeepAside(path, text, QStringLiteral(".broken")))
                return {Merged::Fail, {}};
            safefile::ReportOnce(&keptReported, "kept aside records it could not read:", path);
            break;
        case safefile::ReadResult::NotRegular:
            if (QFileInfo(path).isDir())
                return {Merged::Fail, {}};
            break;
        case safefile::ReadResult::Failed:
            return {Merged::Fail, {}};
        }
        if (!finishedLock)
            finishedLock.emplace(finishedPath + QLatin1String(".lock"), settings::PlayLockWait);
        finishedFound = false;
        if (finishedLock->state() == safefile::FileLock::State::Held)
            for (const Change& kept : ReadFinishedGames(&finishedFound))
                Apply(records, kept);
        for (const Change& change : changes)
            Apply(records, change);
        return {Merged::Write, Format(records)};
    };
    // Records are never urgent: never written without their lock (a late
    // rename of the holder's would land on top of ours), but kept to be
    // tried again.
    switch (safefile::SaveUnderLock(path, MaxFileBytes, settings::PlayLockWait, safefile::WhenLocked::Wait, reports,
                                    merge)) {
    case safefile::MergeResult::Busy:
        return SaveResult::Busy;
    case safefile::MergeResult::Replaced:
        if (finishedFound)
            QFile::remove(finishedPath);
        return SaveResult::Saved;
    case safefile::MergeResult::Kept:
        if (newer) {
            // Kept for the newer version, which counts them when it next
            // saves; said once.
            safefile::FileLock lock(finishedPath + QLatin1String(".lock"), settings::PlayLockWait);
            if (lock.state() == safefile::FileLock::State::Busy)
                return SaveResult::Busy;
            if (lock.state() != safefile::FileLock::State::Held || !AppendFinishedGames(changes))
                return SaveResult::Newer;
            safefile::ReportOnce(&keptForNewerReported,
                                 "the records are of a newer version of the game: this one keeps its finished games "
                                 "for that version in",
                                 finishedPath);
            return SaveResult::KeptForNewer;
        }
        return notRecords ? SaveResult::NotRecords : SaveResult::Saved;
    case safefile::MergeResult::Failed:
        break;
    }
    return SaveResult::Failed;
}

} // namespace pelmora::records

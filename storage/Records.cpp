#include "Records.h"

#include "SafeFile.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include <algorithm>

namespace pelmora::records {

namespace {

// A records file stays a few kilobytes; a larger one is not ours.
constexpr qsizetype MaxFileBytes = 1 << 20;
constexpr long long MaxCount = 1'000'000'000;
const QByteArray Magic = "Pelmora records ";
const char* const DateFormat = "yyyy-MM-ddTHH:mm:ss";

QString DataFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::homePath() + QLatin1String("/.local/share");
}

std::optional<long long> Number(const QByteArray& text, long long limit)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > limit)
        return std::nullopt;
    return value;
}

std::optional<Game> ParseGame(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() != 3)
        return std::nullopt;
    Game game;
    game.finishedAt = QDateTime::fromString(QString::fromLatin1(parts[0].trimmed()), QLatin1String(DateFormat));
    const auto score = Number(parts[1].trimmed(), MaxHiScore);
    const auto chain = Number(parts[2].trimmed(), 100);
    if (!game.finishedAt.isValid() || !score || !chain)
        return std::nullopt;
    game.score = static_cast<int>(*score);
    game.longestChain = static_cast<int>(*chain);
    return game;
}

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

const char* SectionName(std::size_t mode) { return mode == 0 ? "Mode6" : "Mode7"; }

} // namespace

void Apply(Records& records, const Change& change)
{
    ModeRecords& mode = records.Mode(change.colorCount);
    mode.started = static_cast<int>(std::min<long long>(MaxCount, mode.started + change.started));
    mode.abandoned = static_cast<int>(std::min<long long>(MaxCount, mode.abandoned + change.abandoned));
    if (change.finished) {
        const Game& game = *change.finished;
        mode.finished = static_cast<int>(std::min<long long>(MaxCount, mode.finished + 1));
        mode.scoreSum += game.score;
        mode.bestScore = std::max(mode.bestScore, game.score);
        mode.longestChain = std::max(mode.longestChain, game.longestChain);
        Keep(mode.best, game);
    }
}

ReadResult Parse(const QByteArray& text, Records* records)
{
    *records = Records{};
    if (text.isEmpty())
        return ReadResult::Read;
    QList<QByteArray> lines = text.split('\n');
    const QByteArray first = lines.takeFirst().trimmed();
    if (!first.startsWith(Magic))
        return ReadResult::Unusable;
    const auto version = Number(first.mid(Magic.size()), MaxCount);
    if (!version)
        return ReadResult::Unusable;
    if (*version > Version)
        return ReadResult::Newer;
    ModeRecords* mode = nullptr;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line == "[Mode6]" || line == "[Mode7]") {
            mode = &records->Mode(line == "[Mode6]" ? 6 : 7);
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!mode || eq <= 0)
            return ReadResult::Unusable;
        const QByteArray key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (key == "Game") {
            const auto game = ParseGame(value);
            if (!game)
                return ReadResult::Unusable;
            Keep(mode->best, *game);
            continue;
        }
        const auto n = Number(value, key == "ScoreSum" ? MaxCount * MaxHiScore : MaxCount);
        if (!n)
            return ReadResult::Unusable;
        if (key == "Started")
            mode->started = static_cast<int>(*n);
        else if (key == "Finished")
            mode->finished = static_cast<int>(*n);
        else if (key == "Abandoned")
            mode->abandoned = static_cast<int>(*n);
        else if (key == "ScoreSum")
            mode->scoreSum = *n;
        else if (key == "BestScore")
            mode->bestScore = static_cast<int>(std::min<long long>(*n, MaxHiScore));
        else if (key == "LongestChain")
            mode->longestChain = static_cast<int>(std::min<long long>(*n, 100));
        else
            return ReadResult::Unusable;
    }
    return ReadResult::Read;
}

QByteArray Format(const Records& records)
{
    QByteArray out = Magic + QByteArray::number(Version) + '\n';
    out += "# Pelmora's finished games per colour mode: counts, and the ten best games\n"
           "# (finished at, score, longest chain).\n";
    for (std::size_t m = 0; m < records.modes.size(); ++m) {
        const ModeRecords& mode = records.modes[m];
        out += QByteArray("\n[") + SectionName(m) + "]\n";
        out += "Started=" + QByteArray::number(mode.started) + '\n';
        out += "Finished=" + QByteArray::number(mode.finished) + '\n';
        out += "Abandoned=" + QByteArray::number(mode.abandoned) + '\n';
        out += "ScoreSum=" + QByteArray::number(mode.scoreSum) + '\n';
        out += "BestScore=" + QByteArray::number(mode.bestScore) + '\n';
        out += "LongestChain=" + QByteArray::number(mode.longestChain) + '\n';
        for (const Game& game : mode.best)
            out += "Game=" + game.finishedAt.toString(QLatin1String(DateFormat)).toLatin1() + ','
                + QByteArray::number(game.score) + ',' + QByteArray::number(game.longestChain) + '\n';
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
    static bool keptReported = false;
    const QString path = RecordsFilePath();
    bool newer = false;
    using safefile::Merged;
    const auto merge = [&](safefile::ReadResult read, QByteArray& text) -> Merged {
        Records records;
        switch (read) {
        case safefile::ReadResult::Absent:
            break;
        case safefile::ReadResult::Read:
            switch (Parse(text, &records)) {
            case ReadResult::Read:
                break;
            case ReadResult::Newer:
                newer = true;
                return {Merged::Keep, {}};
            case ReadResult::Unusable:
                if (!safefile::KeepAside(path, text, QStringLiteral(".broken")))
                    return {Merged::Fail, {}};
                safefile::ReportOnce(&keptReported, "kept aside records it could not read:", path);
                records = Records{};
                break;
            }
            break;
        case safefile::ReadResult::TooLarge:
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
        for (const Change& change : changes)
            Apply(records, change);
        return {Merged::Write, Format(records)};
    };
    switch (safefile::SaveUnderLock(path, MaxFileBytes, settings::PlayLockWait, reports, merge)) {
    case safefile::MergeResult::Replaced:
        return SaveResult::Saved;
    case safefile::MergeResult::Kept:
        return newer ? SaveResult::Newer : SaveResult::Saved;
    case safefile::MergeResult::Failed:
        break;
    }
    return SaveResult::Failed;
}

} // namespace pelmora::records

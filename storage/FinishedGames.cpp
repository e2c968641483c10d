/*
 * Turns finished games into comma-separated text lines, appends them to a file beside the records
 * and reads them back. FinishedLine and ReadFinishedLine are two halves of one format, so a
 * field's position must change in both. AppendFinishedGames and ReadFinishedGames share one size
 * limit, which keeps what is appended within what is read back.
 */
#include "FinishedGames.h"

#include "Decimal.h"
#include "GameRules.h"
#include "SafeFile.h"
#include "StoredFields.h"

#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::records {

namespace {

const QByteArray FinishedKey = "Finished=";
// A file of games kept for a newer version stays small; a larger one is
// not ours.
constexpr qsizetype MaxFinishedBytes = 1 << 20;

std::optional<long long> FieldNumber(const QByteArray& text, long long limit)
{
    return ParseDecimal(std::string_view(text.constData(), std::size_t(text.size())), limit);
}

QByteArray DayText(const std::optional<QDate>& day)
{
    return day ? day->toString(Qt::ISODate).toLatin1() : QByteArray("-");
}

} // namespace

QString FinishedGamesPath() { return QFileInfo(RecordsFilePath()).absolutePath() + QLatin1String("/finished.txt"); }

// change.finished must be set, as it is dereferenced unchecked; AppendFinishedGames filters for
// that.
QByteArray FinishedLine(const Change& change)
{
    const Game& game = *change.finished;
    return FinishedKey + FormatFinishedAt(game.finishedAt) + ',' + QByteArray::number(change.colorCount) + ','
        + QByteArray::number(game.score) + ',' + QByteArray::number(game.longestChain) + ','
        + (game.deal ? QByteArray::number(*game.deal) : QByteArray("-")) + ',' + QByteArray::number(game.par) + ','
        + (game.assisted ? '1' : '0') + ',' + DayText(change.daily) + ',' + (change.late ? '1' : '0') + '\n';
}

std::optional<Change> ReadFinishedLine(const QByteArray& line)
{
    if (!line.startsWith(FinishedKey))
        return std::nullopt;
    const QList<QByteArray> parts = line.mid(FinishedKey.size()).trimmed().split(',');
    // Eight fields are enough: a ninth is read as the late mark, and later ones are ignored.
    if (parts.size() < 8)
        return std::nullopt;
    Change change;
    Game game;
    game.finishedAt = ParseFinishedAt(parts[0]);
    const auto colours = FieldNumber(parts[1], 7);
    const auto score = FieldNumber(parts[2], rules::HighestGameScore);
    const auto chain = FieldNumber(parts[3], rules::BlocksPerGame);
    const auto deal = FieldNumber(parts[4], 9'999'999'999LL);
    const auto par = FieldNumber(parts[5], rules::HighestGameScore);
    // "-" gives an invalid date here, which leaves change.daily empty further down. The length
    // check below holds a real date to the ten characters of "2026-12-14".
    const QDate day = QDate::fromString(QString::fromLatin1(parts[7]), Qt::ISODate);
    // A deal of "-" passes without a number, while any other text that gives none rejects the
    // whole line.
    if (!game.finishedAt.isValid() || !colours || !IsValidColorCount(int(*colours)) || !score || !chain
        || (parts[4] != "-" && !deal) || !par || (parts[6] != "0" && parts[6] != "1")
        || (parts[7] != "-" && (parts[7].size() != 10 || !day.isValid())))
        return std::nullopt;
    game.score = int(*score);
    game.longestChain = int(*chain);
    if (deal)
        game.deal = static_cast<unsigned long long>(*deal);
    game.par = int(*par);
    game.assisted = parts[6] == "1";
    change.colorCount = int(*colours);
    change.finished = game;
    if (day.isValid())
        change.daily = day;
    change.late = parts.size() > 8 && parts[8] == "1";
    return change;
}

bool AppendFinishedGames(const std::vector<Change>& changes)
{
    QByteArray lines;
    for (const Change& change : changes)
        if (change.finished)
            lines += FinishedLine(change);
    // With no finished game among the changes, the file is not even created.
    if (lines.isEmpty())
        return true;
    // Never waits on what is in the file's place (a FIFO), never follows a
    // link out of the folder's own file, and adds only whole lines.
    const QByteArray path = QFile::encodeName(FinishedGamesPath());
    // Reading is needed as well as appending, for the look at the last byte below.
    const int fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat info {};
    // The strict comparison leaves room for the one line break that may be put in front: 1,048,575
    // bytes in all can still become 1,048,576.
    bool written = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size + lines.size() < MaxFinishedBytes;
    // A line cut short by a crash stays a line of its own.
    char last = '\n';
    if (written && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
        lines.prepend('\n');
    // write may take only part of the bytes: if 100 of 150 go out, the next round sends the
    // remaining 50 from there. An interrupted call is repeated; any other failure ends the loop.
    for (qsizetype at = 0; written && at < lines.size();) {
        const ssize_t n = ::write(fd, lines.constData() + at, std::size_t(lines.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        at += n > 0 ? n : 0;
    }
    written = written && ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when writing
    // failed.
    return ::close(fd) == 0 && written;
}

std::vector<Change> ReadFinishedGames(bool* found)
{
    *found = false;
    QByteArray text;
    if (storage::safefile::ReadRegular(FinishedGamesPath(), MaxFinishedBytes, &text) != storage::safefile::ReadResult::Read)
        return {};
    *found = true;
    std::vector<Change> games;
    // Lines that do not parse are skipped, including the empty piece after the last line break;
    // *found stays true even if none is usable.
    for (const QByteArray& line : text.split('\n'))
        if (const std::optional<Change> game = ReadFinishedLine(line.trimmed()))
            games.push_back(*game);
    return games;
}

} // namespace pelmora::records

#include "Settings.h"

#include "IniText.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace pelmora::settings {

namespace {

// Only ASCII digits count as a number; a sign, spaces inside, full-width
// digits or anything else make the value malformed.
bool ParseDecimal(const QString& text, long long limit, long long* out)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    long long value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > limit)
        return false;
    *out = value;
    return true;
}

// The XDG base-directory rule: $XDG_CONFIG_HOME when it is an absolute
// path; a relative or empty value is invalid and ignored for ~/.config.
QString ConfigFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::homePath() + QLatin1String("/.config");
}

// No settings file is anywhere near this size; a larger one is not ours.
constexpr qsizetype MaxFileBytes = 1 << 20;

QByteArray SectionName() { return QByteArray(Section); }

// The file's text when it can be used as settings; empty when there is
// none or it is not a readable INI file.
QByteArray UsableText(const QString& path)
{
    QByteArray text;
    if (safefile::ReadRegular(path, MaxFileBytes, &text) != safefile::ReadResult::Read || !ini::IsWellFormed(text))
        return {};
    return text;
}

bool FindValue(const QByteArray& text, const char* key, QString* value)
{
    QByteArray bytes;
    if (!ini::FindValue(text, SectionName(), QByteArray(key), &bytes))
        return false;
    *value = QString::fromUtf8(bytes);
    return true;
}

void ReportOnce(bool* reported, const char* what, const QString& path)
{
    if (*reported)
        return;
    *reported = true;
    std::fprintf(stderr, "pelmora: %s %s\n", what, qPrintable(path));
}

} // namespace

QString SettingsFilePath()
{
    return ConfigFolder() + '/' + QLatin1String(Application) + QLatin1String(".ini");
}

int ParseGameMode(const QString& text)
{
    long long n = 0;
    if (ParseDecimal(text.trimmed(), 99, &n) && IsValidColorCount(static_cast<int>(n)))
        return static_cast<int>(n);
    return StoredFields{}.colorCount;
}

int ParseHiScore(const QString& text)
{
    long long n = 0;
    if (ParseDecimal(text.trimmed(), MaxHiScore, &n))
        return static_cast<int>(n);
    return StoredFields{}.hiScore;
}

bool ParseBgm(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"1" || t == u"yes" || t == u"on")
        return true;
    if (t == u"false" || t == u"0" || t == u"no" || t == u"off")
        return false;
    return StoredFields{}.bgmOn;
}

StoredFields LoadSettings(bool* symbols)
{
    StoredFields fields;
    const QByteArray text = UsableText(SettingsFilePath());
    QString value;
    if (symbols)
        *symbols = FindValue(text, SymbolsKey, &value)
                   && value.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    if (FindValue(text, GameModeKey, &value))
        fields.colorCount = ParseGameMode(value);
    if (FindValue(text, HiScoreKey, &value))
        fields.hiScore = ParseHiScore(value);
    if (FindValue(text, BgmKey, &value))
        fields.bgmOn = ParseBgm(value);
    return fields;
}

bool LoadSymbols()
{
    bool symbols = false;
    LoadSettings(&symbols);
    return symbols;
}

SaveResult SaveSettings(const StoredFields& fields, std::chrono::milliseconds lockWait, std::optional<bool> symbols)
{
    static bool failureReported = false;
    static bool lockReported = false;
    const QString path = SettingsFilePath();
    const auto failed = [&] {
        ReportOnce(&failureReported, "the settings could not be saved to", path);
        return SaveResult::Failed;
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failed();

    // The lock QSettings takes for the same file, so that other programs
    // sharing it through QSettings wait for us and we for them.
    const safefile::FileLock lock(path + QLatin1String(".lock"), lockWait);
    if (lock.state() == safefile::FileLock::State::Busy)
        return SaveResult::Busy;
    if (lock.state() == safefile::FileLock::State::Unusable)
        // Something else sits where the lock file belongs, or the folder
        // cannot take one, and no wait will change that; save without it
        // rather than not at all.
        ReportOnce(&lockReported, "saving without a lock, as none can be taken at", path + QLatin1String(".lock"));

    QByteArray text;
    switch (safefile::ReadRegular(path, MaxFileBytes, &text)) {
    case safefile::ReadResult::Read:
        if (ini::IsWellFormed(text))
            break;
        [[fallthrough]];
    case safefile::ReadResult::TooLarge:
        // Not a file we can read back. Keep it aside for the player and
        // start afresh.
        QFile::remove(path + QLatin1String(".broken"));
        if (!QFile::rename(path, path + QLatin1String(".broken")))
            return failed();
        text.clear();
        break;
    case safefile::ReadResult::Absent:
        break;
    case safefile::ReadResult::NotRegular:
        // A FIFO, a device or a dangling link holds no settings and is
        // replaced; a directory cannot be.
        if (QFileInfo(path).isDir())
            return failed();
        text.clear();
        break;
    case safefile::ReadResult::Failed:
        // There but unreadable: writing over it would lose what it holds.
        return failed();
    }

    int hiScore = fields.hiScore;
    if (QString stored; FindValue(text, HiScoreKey, &stored))
        hiScore = std::max(hiScore, ParseHiScore(stored));
    ini::KeyValues values{{BgmKey, fields.bgmOn ? "True" : "False"},
                          {GameModeKey, QByteArray::number(fields.colorCount)},
                          {HiScoreKey, QByteArray::number(hiScore)}};
    // The marks option is written once it has been switched on, and from
    // then on kept up to date; a file that never had it does not get it.
    if (QString stored; symbols && (*symbols || FindValue(text, SymbolsKey, &stored)))
        values.append(qMakePair(QByteArray(SymbolsKey), QByteArray(*symbols ? "True" : "False")));
    const QByteArray updated = ini::WithValues(text, SectionName(), values);
    if (updated == text)
        return SaveResult::Saved; // already on disk as it is
    if (!safefile::ReplaceAtomically(path, updated))
        return failed();
    return SaveResult::Saved;
}

} // namespace pelmora::settings

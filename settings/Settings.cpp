#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>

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

QString ConfigFolder()
{
    // Qt's own rule: $XDG_CONFIG_HOME when set and absolute, else ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString ReadValue(const QSettings& store, const char* key)
{
    // A value with a comma reads back as a list; join it so it is only
    // ever treated as (malformed) text.
    const QVariant v = store.value(QString::fromLatin1(Section) + '/' + QLatin1String(key));
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(',');
    return v.toString();
}

bool HasValue(const QSettings& store, const char* key)
{
    return store.contains(QString::fromLatin1(Section) + '/' + QLatin1String(key));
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

StoredFields LoadSettings()
{
    StoredFields fields;
    const QSettings store(SettingsFilePath(), QSettings::IniFormat);
    if (HasValue(store, GameModeKey))
        fields.colorCount = ParseGameMode(ReadValue(store, GameModeKey));
    if (HasValue(store, HiScoreKey))
        fields.hiScore = ParseHiScore(ReadValue(store, HiScoreKey));
    if (HasValue(store, BgmKey))
        fields.bgmOn = ParseBgm(ReadValue(store, BgmKey));
    return fields;
}

bool SaveSettings(const StoredFields& fields)
{
    static bool reported = false;
    const QString path = SettingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());

    // Held across read, compare and write, so that two copies of the game
    // closing at once cannot both read the old high score.
    QLockFile lock(path + QLatin1String(".save-lock"));
    lock.setStaleLockTime(5000);
    const bool locked = lock.tryLock(2000);

    bool ok = true;
    {
        QSettings store(path, QSettings::IniFormat);
        store.childGroups(); // parse the file now, so that its status is known
        if (store.status() == QSettings::FormatError) {
            // The file is not one we can read back; QSettings would refuse to
            // write over it. Keep it aside for the player and start afresh.
            QFile::remove(path + QLatin1String(".broken"));
            QFile::rename(path, path + QLatin1String(".broken"));
        }
    }
    {
        QSettings store(path, QSettings::IniFormat);
        store.sync(); // see what another copy of the game may have written
        int hiScore = fields.hiScore;
        if (HasValue(store, HiScoreKey))
            hiScore = std::max(hiScore, ParseHiScore(ReadValue(store, HiScoreKey)));
        store.beginGroup(QLatin1String(Section));
        store.setValue(QLatin1String(GameModeKey), QString::number(fields.colorCount));
        store.setValue(QLatin1String(HiScoreKey), QString::number(hiScore));
        store.setValue(QLatin1String(BgmKey), fields.bgmOn ? QStringLiteral("True") : QStringLiteral("False"));
        store.endGroup();
        store.sync();
        ok = store.status() == QSettings::NoError;
    }
    if (locked)
        lock.unlock();
    if (!ok && !reported) {
        reported = true;
        std::fprintf(stderr, "pelmora: the settings could not be saved to %s\n", qPrintable(path));
    }
    return ok;
}

} // namespace pelmora::settings

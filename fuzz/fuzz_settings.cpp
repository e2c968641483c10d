// Arbitrary bytes as the settings file: loading never fails, never gives a
// value out of range, and saving afterwards gives a file that loads back.
// The same bytes as the records file: read as records, or refused, never
// anything else; a save then always leaves records that read back with
// the game it added.

#include "Records.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const bool once = [] {
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toLocal8Bit());
        return true;
    }();
    (void)once;

    const QString path = settings::SettingsFilePath();
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.path() + '/' + name);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const StoredFields loaded = settings::LoadSettings();
    if (!IsValidColorCount(loaded.colorCount) || !IsValidHiScore(loaded.hiScore))
        std::abort();
    if (settings::SaveSettings(loaded) != settings::SaveResult::Saved)
        std::abort();
    if (!(settings::LoadSettings() == loaded))
        std::abort();

    const QString recordsPath = records::RecordsFilePath();
    QDir(QFileInfo(recordsPath).absolutePath()).removeRecursively();
    QDir().mkpath(QFileInfo(recordsPath).absolutePath());
    {
        QFile f(recordsPath);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    records::Records before;
    const records::LoadResult how = records::Load(&before);
    records::Change change;
    change.finished = records::Game{QDateTime(QDate(2026, 1, 1), QTime(0, 0)), 123, 4};
    const records::SaveResult saved = records::Save({change});
    // A newer file is left alone, its games kept for that version or not.
    const bool leftAlone = saved == records::SaveResult::Newer || saved == records::SaveResult::KeptForNewer;
    if ((how == records::LoadResult::Newer) != leftAlone)
        std::abort();
    if (saved == records::SaveResult::Saved) {
        records::Records after;
        if (records::Load(&after) != records::LoadResult::Loaded)
            std::abort();
        if (after.Mode(6).finished != (how == records::LoadResult::Loaded ? before.Mode(6).finished : 0) + 1
            && after.Mode(6).finished != 1000000000)
            std::abort();
    }
    return 0;
}

// Arbitrary bytes as the settings file: loading never fails, never gives a
// value out of range, and saving afterwards gives a file that loads back.

#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const bool once = [] {
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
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
    return 0;
}

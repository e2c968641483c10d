#include "Settings.h"

#include "IniText.h"
#include "Decimal.h"
#include "SafeFile.h"
#include "XdgFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

namespace pelmora::settings {

namespace {

// Only ASCII digits count as a number; a sign, spaces inside, full-width
// digits or anything else make the value malformed.
bool ParseDecimal(const QString& text, long long limit, long long* out)
{
    const QByteArray latin = text.toLatin1(); // other characters become '?'
    const auto value = pelmora::ParseDecimal(std::string_view(latin.constData(), std::size_t(latin.size())), limit);
    if (value)
        *out = *value;
    return value.has_value();
}

QString ConfigFolder() { return storage::XdgFolder("XDG_CONFIG_HOME", ".config"); }

// No settings file is anywhere near this size; of a larger one, only this
// much is read.
constexpr qsizetype MaxFileBytes = 16 << 20;

QByteArray SectionName() { return QByteArray(Section); }

QStringList FindValues(const QByteArray& text, const char* key)
{
    QStringList values;
    for (const QByteArray& bytes : ini::FindValues(text, SectionName(), QByteArray(key)))
        values.append(QString::fromUtf8(bytes));
    return values;
}

std::optional<int> GameModeOf(const QString& text)
{
    long long n = 0;
    if (ParseDecimal(text.trimmed(), 99, &n) && IsValidColorCount(static_cast<int>(n)))
        return static_cast<int>(n);
    return std::nullopt;
}

std::optional<int> HiScoreOf(const QString& text)
{
    long long n = 0;
    if (ParseDecimal(text.trimmed(), MaxHiScore, &n))
        return static_cast<int>(n);
    return std::nullopt;
}

std::optional<bool> SwitchOf(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"1" || t == u"yes" || t == u"on")
        return true;
    if (t == u"false" || t == u"0" || t == u"no" || t == u"off")
        return false;
    return std::nullopt;
}

// Every value kept in the file, as the game holds them.
struct Values {
    StoredFields fields;
    ViewOptions view;
};

struct ShapeName {
    WindowShape shape;
    const char* name;
};
constexpr ShapeName ShapeNames[] = {
    {WindowShape::Normal, "Normal"},
    {WindowShape::Maximized, "Maximized"},
    {WindowShape::FullScreen, "FullScreen"},
};

// The stored values' one table: each key's name, how its text is read
// into the values (false when the text is malformed; the value then keeps
// its default) and how it is written. Written in this order. A display
// option (away set) is written only once it has been away from its default
// (see SaveSettings).
struct Key {
    const char* name;
    bool (*read)(const QString& text, Values* values);
    QByteArray (*write)(const Values& values);
    bool (*away)(const Values& values) = nullptr;
};

const Key Keys[] = {
    {BgmKey,
     [](const QString& text, Values* v) {
         const auto on = SwitchOf(text);
         v->fields.bgmOn = on.value_or(StoredFields{}.bgmOn);
         return on.has_value();
     },
     [](const Values& v) { return QByteArray(v.fields.bgmOn ? "True" : "False"); }},
    {GameModeKey,
     [](const QString& text, Values* v) {
         const auto mode = GameModeOf(text);
         v->fields.colorCount = mode.value_or(StoredFields{}.colorCount);
         return mode.has_value();
     },
     [](const Values& v) { return QByteArray::number(v.fields.colorCount); }},
    // The largest of the high scores a file holds: one that stands twice
    // never lowers it.
    {HiScoreKey,
     [](const QString& text, Values* v) {
         const auto score = HiScoreOf(text);
         v->fields.hiScore = std::max(v->fields.hiScore, score.value_or(StoredFields{}.hiScore));
         return score.has_value();
     },
     [](const Values& v) { return QByteArray::number(v.fields.hiScore); }},
    // Only "True" switches the marks on; any other text means off, so no
    // text is malformed.
    {SymbolsKey,
     [](const QString& text, Values* v) {
         v->view.symbols = text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
         return true;
     },
     [](const Values& v) { return QByteArray(v.view.symbols ? "True" : "False"); },
     [](const Values& v) { return v.view.symbols; }},
    // Likewise a text that names no shape means the window's own size.
    {WindowKey,
     [](const QString& text, Values* v) {
         v->view.window = WindowShape::Normal;
         for (const ShapeName& shape : ShapeNames)
             if (text.trimmed().compare(QLatin1String(shape.name), Qt::CaseInsensitive) == 0)
                 v->view.window = shape.shape;
         return true;
     },
     [](const Values& v) {
         for (const ShapeName& shape : ShapeNames)
             if (shape.shape == v.view.window)
                 return QByteArray(shape.name);
         return QByteArray(ShapeNames[0].name);
     },
     [](const Values& v) { return v.view.window != WindowShape::Normal; }},
    {VolumeKey,
     [](const QString& text, Values* v) {
         long long percent = FullVolume;
         v->view.volume = ParseDecimal(text.trimmed(), FullVolume, &percent) ? int(percent) : FullVolume;
         return true;
     },
     [](const Values& v) { return QByteArray::number(v.view.volume); },
     [](const Values& v) { return v.view.volume != FullVolume; }},
};
constexpr std::size_t KeyCount = std::size(Keys);

struct Reading {
    Values values;
    bool malformed = false; // one of our keys holds text that is no value
    std::array<bool, KeyCount> found{}; // per key of the table
};

Reading Read(const QByteArray& text)
{
    Reading r;
    // Every value a key has, in order: a key that stands twice (two
    // [Pelmora] sections, as a merge of two files leaves) is read twice.
    for (std::size_t i = 0; i < KeyCount; ++i) {
        for (const QString& value : FindValues(text, Keys[i].name)) {
            if (!Keys[i].read(value, &r.values))
                r.malformed = true;
            r.found[i] = true;
        }
    }
    return r;
}

} // namespace

QString SettingsFilePath()
{
    return ConfigFolder() + '/' + QLatin1String(Application) + QLatin1String(".ini");
}


StoredFields LoadSettings(ViewOptions* view)
{
    QByteArray text;
    // A file larger than the limit is read as far as the limit.
    storage::safefile::ReadRegular(SettingsFilePath(), MaxFileBytes, &text);
    const Reading reading = Read(text);
    if (view)
        *view = reading.values.view;
    return reading.values.fields;
}

bool LoadSymbols()
{
    ViewOptions view;
    LoadSettings(&view);
    return view.symbols;
}

SaveResult SaveSettings(const StoredFields& fields, std::chrono::milliseconds lockWait, std::optional<ViewOptions> view,
                        storage::safefile::WhenLocked whenLocked, bool* late)
{
    namespace safefile = storage::safefile;
    static safefile::SaveReports reports{"the settings"};
    static bool keptReported = false;
    const QString path = SettingsFilePath();
    using safefile::Merged;
    const auto merge = [&](safefile::ReadResult read, QByteArray& text) -> Merged {
        QByteArray prefix;
        bool tooLarge = false;
        switch (read) {
        case safefile::ReadResult::Read:
        case safefile::ReadResult::Absent:
            break;
        case safefile::ReadResult::TooLarge:
            // Too large to rewrite: kept aside whole under a name of its
            // own (what was read of it still counts below), and the values
            // start a new file.
            if (!safefile::KeepAside(path, text, QStringLiteral(".too-large")))
                return {Merged::Fail, {}};
            safefile::ReportOnce(&keptReported, "kept aside a settings file too large to rewrite:", path);
            prefix = std::move(text);
            text.clear();
            tooLarge = true;
            break;
        case safefile::ReadResult::NotRegular:
            // A FIFO, a device or a dangling link holds no settings and is
            // replaced; a directory cannot be.
            if (QFileInfo(path).isDir())
                return {Merged::Fail, {}};
            text.clear();
            break;
        case safefile::ReadResult::Failed:
            // There but unreadable: writing over it would lose what it holds.
            return {Merged::Fail, {}};
        }

        const Reading stored = Read(tooLarge ? prefix : text);
        if (stored.malformed && !tooLarge) {
            // Our own values could not all be read: the file as it was is
            // kept for the player before they are written anew.
            if (!safefile::KeepAside(path, text, QStringLiteral(".broken")))
                return {Merged::Fail, {}};
            safefile::ReportOnce(&keptReported, "kept a copy of settings it could not read beside", path);
        }
        Values values{fields, view.value_or(stored.values.view)};
        // Never lower a stored high score: another copy may have saved a
        // larger one.
        values.fields.hiScore = std::max(fields.hiScore, stored.values.fields.hiScore);
        ini::KeyValues lines;
        for (std::size_t i = 0; i < KeyCount; ++i) {
            const Key& key = Keys[i];
            // A display option is written once it has left its default,
            // and from then on kept up to date; a file that never had it
            // does not get it, and a save that does not say leaves it as
            // it is.
            if (key.away && (!view || !(key.away(values) || stored.found[i])))
                continue;
            lines.append(qMakePair(QByteArray(key.name), key.write(values)));
        }
        QByteArray updated = ini::WithValues(text, SectionName(), lines);
        if (updated == text)
            return {Merged::Keep, {}}; // already on disk as it is
        return {Merged::Write, std::move(updated)};
    };
    switch (safefile::SaveUnderLock(path, MaxFileBytes, lockWait, whenLocked, reports, merge, late)) {
    case safefile::MergeResult::Replaced:
    case safefile::MergeResult::Kept:
        return SaveResult::Saved;
    case safefile::MergeResult::Busy:
        return SaveResult::Busy;
    case safefile::MergeResult::Failed:
        break;
    }
    return SaveResult::Failed;
}

SettingsWriter::SettingsWriter()
    : BackgroundWriter(storage::Waiting::LatestWins, CloseLockWait + std::chrono::seconds(1),
                       [](const std::vector<SaveJob>& jobs) -> FollowUp {
                           const SaveJob job = jobs.back();
                           bool late = false;
                           SaveSettings(job.fields, job.lockWait, job.view, storage::safefile::WhenLocked::GoAhead,
                                        &late);
                           if (!late)
                               return {};
                           // Merged again under the lock once the other lets
                           // go; a newer save waiting does it instead.
                           return [job](const std::function<bool()>& newerWaiting) {
                               const auto until = std::chrono::steady_clock::now() + storage::safefile::LateRenameWait;
                               while (!newerWaiting() && std::chrono::steady_clock::now() < until
                                      && SaveSettings(job.fields, std::chrono::milliseconds(100), job.view,
                                                      storage::safefile::WhenLocked::Wait)
                                          == SaveResult::Busy) {
                               }
                           };
                       })
{
}

} // namespace pelmora::settings

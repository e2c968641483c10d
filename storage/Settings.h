#pragma once

#include "BackgroundWriter.h"
#include "SafeFile.h"
#include "StoredFields.h"

#include <QString>

#include <chrono>
#include <optional>

// The six values kept between runs, in an INI file in the user's config
// folder ($XDG_CONFIG_HOME, else ~/.config): file "Orvane.ini", section
// [Pelmora], keys GameMode, HIScore, BGM, Symbols, Window and Volume, as a
// person can read and edit.
// The file may hold other programs' sections too; those are never touched.
namespace pelmora::settings {

inline constexpr const char* Application = "Orvane";
inline constexpr const char* Section = "Pelmora";
inline constexpr const char* GameModeKey = "GameMode";
inline constexpr const char* HiScoreKey = "HIScore";
inline constexpr const char* BgmKey = "BGM";
// A display option rather than a rule's value: marks on the blocks, for
// players who cannot tell every colour apart. Written after the other three.
inline constexpr const char* SymbolsKey = "Symbols";
// How the window was left: "Maximized", "FullScreen", or "Normal" (the
// window's own size); any other text, or none, means Normal.
inline constexpr const char* WindowKey = "Window";
// The music's volume in percent, 0 to 100 (the menu's steps are 25 apart);
// any other text, or none, means full.
inline constexpr const char* VolumeKey = "Volume";
inline constexpr int FullVolume = 100;

enum class WindowShape { Normal, Maximized, FullScreen };

// The display's options, kept beside the rules' values.
struct ViewOptions {
    bool symbols = false;
    WindowShape window = WindowShape::Normal;
    int volume = FullVolume;

    bool operator==(const ViewOptions&) const = default;
};

// How long a save waits for another copy of the game, or another program
// sharing the file, to finish saving before it saves all the same: while
// the game is played (saves run off the window's thread) and at the close.
inline constexpr std::chrono::milliseconds PlayLockWait{1000};
inline constexpr std::chrono::milliseconds CloseLockWait{5000};

// Reads the rules' three values. Every line that can be read counts,
// whatever else the file holds (a byte order mark, stray lines, comments
// after headers or values, NUL bytes, any line ends), and a file larger
// than 16 MiB is read that far. A missing or malformed value takes its
// default; so does every value when the file is not a regular file (a
// FIFO, a device, a directory), which is never opened in a way that could
// block. view, when given, gets the display's options from the same
// reading.
StoredFields LoadSettings(ViewOptions* view = nullptr);

enum class SaveResult {
    Saved,
    Failed, // the file could not be written (reported once on stderr)
    Busy,   // with WhenLocked::Wait: another held the lock; nothing written
};

// Writes the rules' three values and the display's options, keeping the larger
// of the stored and the given high score, so that two copies of the game
// never lose a high score. The read, the comparison and the write happen
// under a lock; when the lock cannot be had within lockWait the save goes
// ahead without it (said once on stderr), and in either case the new file
// replaces the old one only if nobody replaced it after it was read, else
// the save reads and merges again. Other sections are kept byte for byte;
// a file whose own values cannot all be read is first kept aside
// (".broken", never over an earlier copy).
// view: the display's options; without them their keys are left as they
// are. Each is written once it differs from its default and from then on
// kept up to date, so a file that never had them keeps its three keys
// alone.
// whenLocked: GoAhead as above, or Wait: write nothing while another holds
// the lock past lockWait. late, when given, is set when the save went
// ahead without the lock after another's save had read the file: that
// one's late rename may still land on top, and a save with Wait once the
// lock is free puts our values back (SettingsWriter does).
SaveResult SaveSettings(const StoredFields& fields, std::chrono::milliseconds lockWait = CloseLockWait,
                        std::optional<ViewOptions> view = std::nullopt,
                        storage::safefile::WhenLocked whenLocked = storage::safefile::WhenLocked::GoAhead,
                        bool* late = nullptr);

// One save of the values, as the window hands it to its writer.
struct SaveJob {
    StoredFields fields;
    ViewOptions view;
    std::chrono::milliseconds lockWait = PlayLockWait;
};

// Saves the values off the window's thread: only the latest still waiting
// is saved. A save that had to go ahead without the lock is merged again
// once the lock is free (at most LateRenameWait later), before the next.
// Its end waits at most CloseLockWait and a little more.
class SettingsWriter : public storage::BackgroundWriter<SaveJob> {
public:
    SettingsWriter();
};

// The marks option: "True" on, anything else (or nothing) off.
bool LoadSymbols();

// The file the values live in.
QString SettingsFilePath();

} // namespace pelmora::settings

#pragma once

#include "StoredFields.h"

#include <QString>

#include <chrono>
#include <optional>

// The four values kept between runs, in an INI file in the user's config
// folder ($XDG_CONFIG_HOME, else ~/.config): file "Orvane.ini", section
// [Pelmora], keys GameMode, HIScore, BGM and Symbols, as a person can read
// and edit.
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

// How long a save waits for another copy of the game, or another program
// sharing the file, to finish saving: briefly while the window is in use
// (a busy save is tried again later), longer once it is closing.
inline constexpr std::chrono::milliseconds PlayLockWait{200};
inline constexpr std::chrono::milliseconds CloseLockWait{5000};

// Reads the rules' three values. A missing or malformed value takes its default;
// so does every value when the file is not a regular file (a FIFO, a
// device, a directory), which is never opened in a way that could block.
// symbols, when given, gets the marks option from the same reading.
StoredFields LoadSettings(bool* symbols = nullptr);

enum class SaveResult {
    Saved,
    Busy,   // another save held the lock for the whole wait; nothing written
    Failed, // the file could not be written (reported once on stderr)
};

// Writes the rules' three values and the marks option, keeping the larger of the stored and the given
// high score, so that two copies of the game never lose a high score. The
// read, the comparison and the write happen under a lock; a save that
// cannot get it in time writes nothing and says Busy.
// symbols: the marks option, "True" or "False"; without it the key is left
// as it is (absent stays absent, so a file that never had it keeps its
// three keys alone).
SaveResult SaveSettings(const StoredFields& fields, std::chrono::milliseconds lockWait = CloseLockWait,
                        std::optional<bool> symbols = std::nullopt);

// The marks option: "True" on, anything else (or nothing) off.
bool LoadSymbols();

// The file the values live in.
QString SettingsFilePath();

// The parsers, shared by loading and by the tests.
int ParseGameMode(const QString& text);
int ParseHiScore(const QString& text);
bool ParseBgm(const QString& text);

} // namespace pelmora::settings

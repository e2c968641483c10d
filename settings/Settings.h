#pragma once

#include "StoredFields.h"

#include <QString>

// The three values kept between runs, in an INI file in the user's config
// folder ($XDG_CONFIG_HOME, else ~/.config): file "Orvane.ini", section
// [Pelmora], keys GameMode, HIScore and BGM, as a person can read and edit.
namespace pelmora::settings {

inline constexpr const char* Application = "Orvane";
inline constexpr const char* Section = "Pelmora";
inline constexpr const char* GameModeKey = "GameMode";
inline constexpr const char* HiScoreKey = "HIScore";
inline constexpr const char* BgmKey = "BGM";

// Reads the three values. A missing or malformed value takes its default.
StoredFields LoadSettings();

// Writes the three values, keeping the larger of the stored and the given
// high score, so that two copies of the game closing in either order never
// lose a high score. Returns false when the file could not be written (the
// first such failure in a run is reported once on stderr).
bool SaveSettings(const StoredFields& fields);

// The file the values live in.
QString SettingsFilePath();

// The parsers, shared by loading and by the tests.
int ParseGameMode(const QString& text);
int ParseHiScore(const QString& text);
bool ParseBgm(const QString& text);

} // namespace pelmora::settings

#pragma once

namespace pelmora {

// The three values that outlive a run, with their first-run defaults.
// Every layer that needs a default takes it from here.
struct StoredFields {
    int colorCount = 6;
    int hiScore = 0;
    bool bgmOn = true;

    bool operator==(const StoredFields&) const = default;
};

// Colour counts the game can deal and show in its menu.
inline constexpr bool IsValidColorCount(int n) { return n == 6 || n == 7; }

// A high score always fits the seven-digit display.
inline constexpr int MaxHiScore = 9'999'999;
inline constexpr bool IsValidHiScore(int n) { return n >= 0 && n <= MaxHiScore; }

} // namespace pelmora

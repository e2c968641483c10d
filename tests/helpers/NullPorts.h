#pragma once

#include "GameLife.h"
#include "GameView.h"
#include "MusicPlayer.h"

namespace pelmora::testing {

// Ports that do nothing, so a benchmark measures the rules alone.
class NullView : public GameView {
public:
    void DrawTile(int, int, int) override {}
    void BlankCell(int, int) override {}
    void ShowChainColour(int) override {}
    void ShowScore(int) override {}
    void ShowHiScore(int) override {}
    void ShowChainLength(int) override {}
    void AnnounceChain(int, int) override {}
    bool AskYesNo(const std::string&) override { return true; }
    void ShowInfo(const std::string&) override {}
    void ShowModeChecks(int) override {}
    void ShowMusicCheck(bool) override {}
};

class NullLife : public GameLife {
public:
    void GameDealt(int, DealNumber) override {}
    void GameFinished(const GameSummary&) override {}
    void GameAbandoned(const GameSummary&) override {}
};

class NullMusic : public MusicPlayer {
public:
    void Open(const std::string&) override {}
    void Play() override {}
    void StopAndRewind() override {}
    void Stop() override {}
    void Close() override {}
};

} // namespace pelmora::testing

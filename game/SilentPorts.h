#pragma once

#include "GameLife.h"
#include "GameView.h"
#include "MusicPlayer.h"

namespace pelmora {

// Ports that show, play and keep nothing: for the rules played where no one
// watches (a replay, a benchmark of the rules alone). A question is
// answered yes.
class SilentView : public GameView {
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

class SilentLife : public GameLife {
public:
    void GameDealt(int, DealNumber) override {}
    void GameFinished(const GameSummary&) override {}
    void GameAbandoned(const GameSummary&) override {}
};

class SilentMusic : public MusicPlayer {
public:
    void Open(const std::string&) override {}
    void Play() override {}
    void StopAndRewind() override {}
    void Stop() override {}
    void Close() override {}
};

} // namespace pelmora

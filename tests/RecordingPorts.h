#pragma once

// Fakes for the ports: every call is recorded as one line of text, in order,
// so that a test states the exact effect of a command.

#include "GameLife.h"
#include "GameView.h"
#include "MusicPlayer.h"

#include <deque>
#include <string>
#include <vector>

namespace pelmora::testing {

class CallLog {
public:
    void Add(std::string line) { calls.push_back(std::move(line)); }
    void Clear() { calls.clear(); }
    // The calls without the DrawTile lines of a deal, for tests about
    // everything else a command does.
    std::vector<std::string> WithoutTiles() const;
    std::vector<std::string> calls;
};

class RecordingView : public GameView {
public:
    explicit RecordingView(CallLog& log) : log_(log) {}

    void DrawTile(int column, int row, int colour) override;
    void BlankCell(int column, int row) override;
    void ShowChainColour(int colour) override;
    void ShowScore(int score) override;
    void ShowHiScore(int hiScore) override;
    void ShowChainLength(int length) override;
    void AnnounceChain(int length, int colour) override;
    bool AskYesNo(const std::string& prompt) override;
    void ShowInfo(const std::string& prompt) override;
    void ShowModeChecks(int colorCount) override;
    void ShowMusicCheck(bool on) override;

    // Answers for AskYesNo, taken in order; "no" when none is left.
    std::deque<bool> answers;
    std::vector<std::string> prompts;

private:
    CallLog& log_;
};

class RecordingMusic : public MusicPlayer {
public:
    explicit RecordingMusic(CallLog& log) : log_(log) {}

    void Open(const std::string& folder) override { log_.Add("Open(" + folder + ")"); }
    void Play() override { log_.Add("Play"); }
    void StopAndRewind() override { log_.Add("StopAndRewind"); }
    void Stop() override { log_.Add("Stop"); }
    void Close() override { log_.Add("Close"); }
    // Kept aside, not logged: the volume is the window's, not the rules'.
    void SetVolume(int percent) override { volume = percent; }
    int volume = -1;

private:
    CallLog& log_;
};

// A game's life, as lines: "Dealt(6)", "Finished(6,score,longest,cleared)",
// "Abandoned(...)" alike.
class RecordingLife : public GameLife {
public:
    explicit RecordingLife(CallLog& log) : log_(log) {}

    void GameDealt(int colorCount, DealNumber deal) override;
    void GameFinished(const GameSummary& game) override;
    void GameAbandoned(const GameSummary& game) override;

private:
    CallLog& log_;
};

} // namespace pelmora::testing

#pragma once

#include <string>

namespace pelmora {

// What the rules ask of the screen. Each operation returns only when its
// effect is done; AskYesNo and ShowInfo are modal.
class GameView {
public:
    virtual ~GameView() = default;

    virtual void DrawTile(int column, int row, int colour) = 0;
    virtual void BlankCell(int column, int row) = 0;
    virtual void ShowChainColour(int colour) = 0;
    virtual void ShowScore(int score) = 0;
    virtual void ShowHiScore(int hiScore) = 0;
    virtual void ShowChainLength(int length) = 0;
    virtual void AnnounceChain(int length, int colour) = 0;
    virtual bool AskYesNo(const std::string& prompt) = 0;
    virtual void ShowInfo(const std::string& prompt) = 0;
    virtual void ShowModeChecks(int colorCount) = 0;
    virtual void ShowMusicCheck(bool on) = 0;
};

} // namespace pelmora

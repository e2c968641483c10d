#pragma once

#include <functional>
#include <vector>

class QAction;
class QMainWindow;

namespace pelmora {

// What each menu item and each key of the whole window does.
struct MenuHandlers {
    std::function<void()> gameStart, mode6, mode7, dealByNumber, todaysDeal, dayDeal, hint, share, path, records;
    std::function<void()> bgm, symbols, exit, howto, showVersion, fullScreen, leaveFullScreen;
    std::function<void(int percent)> setVolume;
    std::function<void(int direction)> stepVolume;
};

// The window's menu bar (ゲーム and ヘルプ, with their items by the design's
// names) and the window's own keys: F11 and Escape for full screen, - and +
// for the volume. The game decides every check mark: an item's own flip
// when it is chosen is undone before its handler runs.
class GameMenus {
public:
    GameMenus(QMainWindow* window, const MenuHandlers& on);

    QAction* Mode6 = nullptr;
    QAction* Mode7 = nullptr;
    QAction* BGMMenu = nullptr;
    QAction* SymbolsMenu = nullptr;
    // Escape: enabled only while full screen is shown or asked for.
    QAction* LeaveFullScreen = nullptr;
    // The deal in play, in the menu bar's corner: hidden until a deal.

    void ShowModes(int colorCount);
    void ShowVolume(int percent);
    // The volume step above (direction > 0) or below a volume; one between
    // steps goes to the nearer side's step, the ends stay.
    static int NextVolumeStep(int volume, int direction);

private:
    std::vector<QAction*> volumeSteps_; // one a step, in the steps' order
};

} // namespace pelmora

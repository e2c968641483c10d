/*
 * Builds the menu bar and the window-wide keys once, in the constructor, and afterwards only moves
 * check marks. Choosing an item or pressing a key runs the matching function from MenuHandlers;
 * the marks stay as they were until ShowModes, ShowVolume or a holder of the public action
 * pointers sets them. The handlers are copied into the connections, so the struct passed in may go
 * away after construction. The connections use the window as context and end with it.
 */
#include "GameMenus.h"

#include "CheckItemAccessible.h"
#include "LateAltKeys.h"
#include "MenuBarEdge.h"
#include "MenuRoomStyle.h"
#include "WindowTexts.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace pelmora {

GameMenus::GameMenus(QMainWindow* window, const MenuHandlers& on)
{
    InstallCheckItemAccessibility();
    LateAltKeys::Install();
    // The handler is captured by value, which lets it outlive the reference passed in. It must not
    // be empty, as calling an empty std::function throws. Putting the mark back with setChecked
    // emits toggled, not triggered, so the handler does not run twice.
    auto item = [&](QMenu* menu, const char* name, const QString& caption, const std::function<void()>& handler) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        QObject::connect(action, &QAction::triggered, window, [action, handler] {
            // A checkable item flips its own mark when chosen; the game
            // decides the marks, so put it back before the handler runs.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            handler();
        });
        return action;
    };
    // A widget's style is not passed on to its child widgets, so each menu and submenu has to go
    // through here to get MenuRoomStyle.
    auto named = [](QMenu* menu, const char* name) {
        MenuRoomStyle::Apply(menu);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };
    auto separator = [&](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QLatin1String(name)); };

    QMenuBar* bar = window->menuBar();
    KeepMenuBarEdgeFlush(bar);
    QMenu* gameMenu = named(bar->addMenu(wtexts::GameMenu), "GameMenu");
    // Keep an item with a shortcut at the top of this menu: MenuRoomStyle widens the rows without
    // keys by the key column's width, which a row learns only from a row with a key before it.
    item(gameMenu, "GameStart", wtexts::GameStart, on.gameStart)->setShortcut(Qt::Key_F2);
    QMenu* gameMode = named(gameMenu->addMenu(wtexts::GameMode), "GameMode");
    Mode6 = item(gameMode, "Mode6", wtexts::Mode6, on.mode6);
    Mode7 = item(gameMode, "Mode7", wtexts::Mode7, on.mode7);
    item(gameMenu, "DealByNumber", wtexts::DealByNumber, on.dealByNumber);
    item(gameMenu, "TodaysDeal", wtexts::TodaysDeal, on.todaysDeal);
    item(gameMenu, "DayDeal", wtexts::DayDeal, on.dayDeal);
    item(gameMenu, "HintMenu", wtexts::HintMenu, on.hint)->setShortcut(Qt::Key_H);
    item(gameMenu, "ShareMenu", wtexts::ShareMenu, on.share)->setShortcut(Qt::Key_C);
    item(gameMenu, "PathMenu", wtexts::PathMenu, on.path)->setShortcut(Qt::Key_P);
    item(gameMenu, "RecordsMenu", wtexts::RecordsMenu, on.records);
    separator(gameMenu, "Srash2");
    QMenu* settingMenu = named(gameMenu->addMenu(wtexts::SettingMenu), "SettingMenu");
    BGMMenu = item(settingMenu, "BGMMenu", wtexts::BGMMenu, on.bgm);
    SymbolsMenu = item(settingMenu, "SymbolsMenu", wtexts::SymbolsMenu, on.symbols);
    QMenu* volumeMenu = named(settingMenu->addMenu(wtexts::VolumeMenu), "VolumeMenu");
    // Actions are stored in the order of VolumeSteps, and ShowVolume pairs the two by index.
    for (std::size_t i = 0; i < wtexts::VolumeSteps.size(); ++i) {
        const int percent = wtexts::VolumeSteps[i];
        QAction* step = volumeMenu->addAction(percent == 0 ? wtexts::VolumeMute : wtexts::VolumeStep.arg(percent));
        step->setObjectName(QStringLiteral("Volume%1").arg(percent));
        step->setCheckable(true);
        // Connected here rather than through item because this handler takes the step's
        // percentage.
        QObject::connect(step, &QAction::triggered, window, [step, percent, set = on.setVolume] {
            step->setChecked(!step->isChecked()); // the volume decides the marks
            set(percent);
        });
        volumeSteps_.push_back(step);
    }
    separator(gameMenu, "Srash1");
    item(gameMenu, "GameExit", wtexts::GameExit, on.exit);

    QMenu* helpMenu = named(bar->addMenu(wtexts::HelpMenu), "HelpMenu");
    item(helpMenu, "Howto", wtexts::Howto, on.howto);
    item(helpMenu, "ShowVersion", wtexts::ShowVersion, on.showVersion);

    // Setting this after the connections were made is enough: the lambda in item asks isCheckable
    // when the action is triggered.
    for (QAction* a : {Mode6, Mode7, BGMMenu, SymbolsMenu}) {
        a->setCheckable(true);
        a->setChecked(false);
    }

    // Full screen is the window's, not the game's: F11 as in most desktop
    // programs, and Escape leaves it (only then, so the key stays free
    // otherwise).
    const auto key = [window](const char* name, QList<QKeySequence> keys, const std::function<void()>& handler) {
        auto* action = new QAction(window);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        QObject::connect(action, &QAction::triggered, window, handler);
        // Being the window's child does not make a shortcut work; the action must also be added to
        // a widget.
        window->addAction(action);
        return action;
    };
    key("FullScreen", {QKeySequence(Qt::Key_F11)}, on.fullScreen);
    LeaveFullScreen = key("LeaveFullScreen", {QKeySequence(Qt::Key_Escape)}, on.leaveFullScreen);
    LeaveFullScreen->setEnabled(false);

    // The volume a step down and up from the keyboard, anywhere in the
    // window: - and + (or =, + without Shift on many keyboards).
    key("VolumeDown", {QKeySequence(Qt::Key_Minus)}, [step = on.stepVolume] { step(-1); });
    key("VolumeUp", {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)}, [step = on.stepVolume] { step(1); });
}

// Any count other than 6 marks Mode7, so exactly one of the two is marked.
void GameMenus::ShowModes(int colorCount)
{
    Mode6->setChecked(colorCount == 6);
    Mode7->setChecked(colorCount != 6);
}

// Only an exact match is marked: a volume between two steps leaves every step unmarked.
void GameMenus::ShowVolume(int percent)
{
    for (std::size_t i = 0; i < volumeSteps_.size(); ++i)
        volumeSteps_[i]->setChecked(wtexts::VolumeSteps[i] == percent);
}

// The steps must be in ascending order and not empty, as both searches are binary. A direction of
// 0 counts as down.
int GameMenus::NextVolumeStep(int volume, int direction)
{
    const auto& steps = wtexts::VolumeSteps;
    if (direction > 0) {
        // The first step strictly above: with steps 0, 50 and 100, say, both 50 and 60 go up to
        // 100, and 100 stays.
        const auto above = std::upper_bound(steps.begin(), steps.end(), volume);
        return above == steps.end() ? steps.back() : *above;
    }
    // The first step not below the volume, so the one before it is strictly lower: with the same
    // steps, 60 finds 100 and goes down to 50, while 50 finds itself and goes down to 0.
    const auto below = std::lower_bound(steps.begin(), steps.end(), volume);
    return below == steps.begin() ? steps.front() : *(below - 1);
}

} // namespace pelmora

// The window's menus, the handlers of their items, and the message boxes.

#include "TarvikFrm.h"

#include "CheckItemAccessible.h"
#include "FullScreenSwitch.h"
#include "MenuBarEdge.h"
#include "MessageBox.h"
#include "Records.h"
#include "RecordsBox.h"
#include "Settings.h"
#include "WindowTexts.h"

#include <algorithm>
#include <QMenuBar>

namespace pelmora {

void TarvikFrm::BuildMenus()
{
    InstallCheckItemAccessibility();
    auto item = [&](QMenu* menu, const char* name, const QString& caption, void (TarvikFrm::*handler)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, action, handler] {
            // A checkable item flips its own mark when chosen; the game
            // decides the marks, so put it back before the handler runs.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            (this->*handler)();
        });
        return action;
    };
    auto named = [](QMenu* menu, const char* name) {
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };
    auto separator = [&](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QLatin1String(name)); };

    QMenuBar* bar = menuBar();
    KeepMenuBarEdgeFlush(bar);
    QMenu* gameMenu = named(bar->addMenu(wtexts::GameMenu), "GameMenu");
    item(gameMenu, "GameStart", wtexts::GameStart, &TarvikFrm::GameStart_Click)->setShortcut(Qt::Key_F2);
    QMenu* gameMode = named(gameMenu->addMenu(wtexts::GameMode), "GameMode");
    Mode6 = item(gameMode, "Mode6", wtexts::Mode6, &TarvikFrm::Mode6_Click);
    Mode7 = item(gameMode, "Mode7", wtexts::Mode7, &TarvikFrm::Mode7_Click);
    item(gameMenu, "DealByNumber", wtexts::DealByNumber, &TarvikFrm::DealByNumber_Click);
    item(gameMenu, "TodaysDeal", wtexts::TodaysDeal, &TarvikFrm::TodaysDeal_Click);
    item(gameMenu, "HintMenu", wtexts::HintMenu, &TarvikFrm::Hint_Click)->setShortcut(Qt::Key_H);
    item(gameMenu, "ShareMenu", wtexts::ShareMenu, &TarvikFrm::Share_Click);
    item(gameMenu, "RecordsMenu", wtexts::RecordsMenu, &TarvikFrm::RecordsMenu_Click);
    separator(gameMenu, "Srash2");
    QMenu* settingMenu = named(gameMenu->addMenu(wtexts::SettingMenu), "SettingMenu");
    BGMMenu = item(settingMenu, "BGMMenu", wtexts::BGMMenu, &TarvikFrm::BGMMenu_Click);
    SymbolsMenu = item(settingMenu, "SymbolsMenu", wtexts::SymbolsMenu, &TarvikFrm::SymbolsMenu_Click);
    QMenu* volumeMenu = named(settingMenu->addMenu(wtexts::VolumeMenu), "VolumeMenu");
    for (std::size_t i = 0; i < wtexts::VolumeSteps.size(); ++i) {
        const int percent = wtexts::VolumeSteps[i];
        QAction* step = volumeMenu->addAction(percent == 0 ? wtexts::VolumeMute : wtexts::VolumeStep.arg(percent));
        step->setObjectName(QStringLiteral("Volume%1").arg(percent));
        step->setCheckable(true);
        connect(step, &QAction::triggered, this, [this, step, percent] {
            step->setChecked(!step->isChecked()); // the volume decides the marks
            SetVolume(percent);
        });
        volumeSteps_.push_back(step);
    }
    separator(gameMenu, "Srash1");
    item(gameMenu, "GameExit", wtexts::GameExit, &TarvikFrm::GameExit_Click);

    QMenu* helpMenu = named(bar->addMenu(wtexts::HelpMenu), "HelpMenu");
    item(helpMenu, "Howto", wtexts::Howto, &TarvikFrm::Howto_Click);
    item(helpMenu, "ShowVersion", wtexts::ShowVersion, &TarvikFrm::ShowVersion_Click);

    for (QAction* a : {Mode6, Mode7, BGMMenu, SymbolsMenu}) {
        a->setCheckable(true);
        a->setChecked(false);
    }

    // Full screen is the window's, not the game's: F11 as in most desktop
    // programs, and Escape leaves it (only then, so the key stays free
    // otherwise).
    auto* fullScreen = new QAction(this);
    fullScreen->setObjectName(QStringLiteral("FullScreen"));
    fullScreen->setShortcut(Qt::Key_F11);
    connect(fullScreen, &QAction::triggered, this, &TarvikFrm::FullScreen_Click);
    addAction(fullScreen);
    leaveFullScreen_ = new QAction(this);
    leaveFullScreen_->setObjectName(QStringLiteral("LeaveFullScreen"));
    leaveFullScreen_->setShortcut(Qt::Key_Escape);
    leaveFullScreen_->setEnabled(false);
    fullScreen_ = new FullScreenSwitch(this, [this] { FullScreenChanged(); });
    connect(leaveFullScreen_, &QAction::triggered, this, [this] { fullScreen_->Leave(); });
    addAction(leaveFullScreen_);

    // The volume a step down and up from the keyboard, anywhere in the
    // window: - and + (or =, + without Shift on many keyboards).
    const auto volumeKey = [this](const char* name, QList<QKeySequence> keys, int direction) {
        auto* key = new QAction(this);
        key->setObjectName(QLatin1String(name));
        key->setShortcuts(keys);
        connect(key, &QAction::triggered, this, [this, direction] { StepVolume(direction); });
        addAction(key);
    };
    volumeKey("VolumeDown", {QKeySequence(Qt::Key_Minus)}, -1);
    volumeKey("VolumeUp", {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)}, 1);
}

void TarvikFrm::SetVolume(int percent)
{
    if (CommandsHeld())
        return;
    volume_ = std::clamp(percent, 0, settings::FullVolume);
    music_.SetVolume(volume_);
    ShowVolumeChecks();
    spoken_->Speak(wtexts::SpokenVolume.arg(volume_));
    StoreChangedFields();
}

void TarvikFrm::StepVolume(int direction)
{
    const auto& steps = wtexts::VolumeSteps;
    // The next step above or below the volume as it is (a stored value
    // between steps goes to the nearer side's step).
    int next = volume_;
    if (direction > 0) {
        const auto above = std::upper_bound(steps.begin(), steps.end(), volume_);
        next = above == steps.end() ? steps.back() : *above;
    } else {
        const auto below = std::lower_bound(steps.begin(), steps.end(), volume_);
        next = below == steps.begin() ? steps.front() : *(below - 1);
    }
    SetVolume(next);
}

void TarvikFrm::ShowVolumeChecks()
{
    for (std::size_t i = 0; i < volumeSteps_.size(); ++i)
        volumeSteps_[i]->setChecked(wtexts::VolumeSteps[i] == volume_);
}

void TarvikFrm::FullScreen_Click() { fullScreen_->Toggle(); }

void TarvikFrm::FullScreenChanged()
{
    // Escape leaves full screen while it is shown or asked for, and does
    // nothing otherwise.
    const bool wanted = fullScreen_->Wanted();
    leaveFullScreen_->setEnabled(wanted);
    // Full screen is the player's while they ask for it; once the window
    // has left it for good (their Escape, or the compositor's own key), it
    // is no longer theirs.
    if (fullScreen_->Awaiting())
        fullScreenChosen_ = wanted;
    else if (!isFullScreen())
        fullScreenChosen_ = false;
}

bool TarvikFrm::AskYesNo(const std::string& prompt)
{
    return ShowBox(QString::fromStdString(prompt), wtexts::Caption, MessageBox::Question + MessageBox::YesNo)
        == MessageBox::Yes;
}

void TarvikFrm::ShowInfo(const std::string& prompt)
{
    ShowBox(QString::fromStdString(prompt), wtexts::Caption, MessageBox::Information);
}

// The rules show each stored value as it changes: that is when it is saved.
void TarvikFrm::ShowModeChecks(int colorCount)
{
    Mode6->setChecked(colorCount == 6);
    Mode7->setChecked(colorCount != 6);
    StoreChangedFields();
}

void TarvikFrm::ShowMusicCheck(bool on)
{
    BGMMenu->setChecked(on);
    StoreChangedFields();
    if (!on)
        music_.ReleaseUntilPlayed(); // its memory goes back while it is off
}

// Each command is ignored while a box is open; each saves what it changed.
void TarvikFrm::GameStart_Click()
{
    if (!CommandsHeld())
        core_.StartGame();
}
void TarvikFrm::Mode6_Click() { ChangeColorCount(6); }
void TarvikFrm::Mode7_Click() { ChangeColorCount(7); }
void TarvikFrm::ChangeColorCount(int colorCount)
{
    if (!CommandsHeld())
        core_.SetColorCount(colorCount);
}
void TarvikFrm::BGMMenu_Click()
{
    if (CommandsHeld())
        return;
    if (!core_.GetBgmOn())
        music_.RetryOutputNow(); // the player's own request for sound
    core_.ToggleMusic();
}
void TarvikFrm::SymbolsMenu_Click()
{
    if (CommandsHeld())
        return;
    board_->SetSymbols(!board_->Symbols());
    SymbolsMenu->setChecked(board_->Symbols());
    StoreChangedFields();
}

void TarvikFrm::RecordsMenu_Click()
{
    if (CommandsHeld())
        return;
    // Read when asked for, never at start-up, and off the window's thread
    // (a big file, a lock another copy holds, a slow disk); what this copy
    // has just added is on disk first (bounded).
    recordsReading_ = true;
    recorder_.LoadInBackground(settings::PlayLockWait + std::chrono::seconds(1),
                               [post = relay_.Poster(), this](records::Records shown, records::LoadResult how) {
                                   post([this, shown = std::move(shown), how] { ShowRecordsBox(shown, how); });
                               });
}

void TarvikFrm::ShowRecordsBox(const records::Records& shown, records::LoadResult how)
{
    recordsReading_ = false;
    if (shutdownDone_)
        return;
    auto* box = new RecordsBox(shown, how, recorder_.LastFinished(), recorder_.LastFinishedColorCount(), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TarvikFrm::Howto_Click()
{
    if (!CommandsHeld())
        ShowBox(wtexts::Rules, wtexts::Caption, MessageBox::Information);
}
void TarvikFrm::ShowVersion_Click()
{
    if (!CommandsHeld())
        ShowBox(wtexts::About, wtexts::AboutTitle, MessageBox::Information);
}
// Exit is the one item that goes through a box: it is dismissed first.
void TarvikFrm::GameExit_Click() { RequestClose(); }

} // namespace pelmora

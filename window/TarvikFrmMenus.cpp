// The window's menus, the handlers of their items, and the message boxes.

#include "TarvikFrm.h"

#include "FullScreenSwitch.h"
#include "GameMenus.h"
#include "MessageBox.h"
#include "RecordsBox.h"
#include "WindowTexts.h"

#include <algorithm>

namespace pelmora {

void TarvikFrm::BuildMenus()
{
    MenuHandlers on;
    on.gameStart = [this] { GameStart_Click(); };
    on.mode6 = [this] { Mode6_Click(); };
    on.mode7 = [this] { Mode7_Click(); };
    on.dealByNumber = [this] { DealByNumber_Click(); };
    on.todaysDeal = [this] { TodaysDeal_Click(); };
    on.dayDeal = [this] { DayDeal_Click(); };
    on.hint = [this] { Hint_Click(); };
    on.share = [this] { Share_Click(); };
    on.path = [this] { PathMenu_Click(); };
    on.records = [this] { RecordsMenu_Click(); };
    on.bgm = [this] { BGMMenu_Click(); };
    on.symbols = [this] { SymbolsMenu_Click(); };
    on.exit = [this] { GameExit_Click(); };
    on.howto = [this] { Howto_Click(); };
    on.showVersion = [this] { ShowVersion_Click(); };
    on.fullScreen = [this] { FullScreen_Click(); };
    on.leaveFullScreen = [this] { fullScreen_->Leave(); };
    on.setVolume = [this](int percent) { SetVolume(percent); };
    on.stepVolume = [this](int direction) { StepVolume(direction); };
    menus_ = std::make_unique<GameMenus>(this, on);
    // Escape leaves full screen while it is shown or asked for, and does
    // nothing otherwise.
    fullScreen_ = new FullScreenSwitch(this, [this] { menus_->LeaveFullScreen->setEnabled(fullScreen_->Wanted()); });
}

void TarvikFrm::SetVolume(int percent)
{
    if (CommandsHeld())
        return;
    volume_ = std::clamp(percent, 0, settings::FullVolume);
    music_.SetVolume(volume_);
    menus_->ShowVolume(volume_);
    spoken_->Speak(wtexts::SpokenVolume.arg(volume_));
    StoreChangedFields();
}

void TarvikFrm::StepVolume(int direction) { SetVolume(GameMenus::NextVolumeStep(volume_, direction)); }

void TarvikFrm::FullScreen_Click() { fullScreen_->Toggle(); }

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
    menus_->ShowModes(colorCount);
    StoreChangedFields();
}

void TarvikFrm::ShowMusicCheck(bool on)
{
    menus_->BGMMenu->setChecked(on);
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
    if (CommandsHeld())
        return;
    core_.SetColorCount(colorCount);
    // The mode as the rules have it: a player who kept the game in play
    // kept its mode too.
    stored_.ModeChosen(core_.GetStoredFields(), CurrentView());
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
    menus_->SymbolsMenu->setChecked(board_->Symbols());
    StoreChangedFields();
}

void TarvikFrm::RecordsMenu_Click()
{
    if (CommandsHeld())
        return;
    recordsReading_ = true;
    const Day today = deals_.Today();
    RecordsBox::ReadThenOpen(recorder_, QDate(today.year, today.month, today.day), relay_.Poster(), this, [this] {
        recordsReading_ = false;
        return !shutdownDone_;
    });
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

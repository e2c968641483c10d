// Deals by number, the day's deal, the par, the hint and the shared line:
// the deal session keeps them, the window shows them.

#include "TarvikFrm.h"

#include "DealChoice.h"
#include "DealPanel.h"
#include "DealWords.h"
#include "GameArea.h"
#include "MessageBox.h"
#include "PathView.h"
#include "WindowTexts.h"

#include "GameMenus.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

namespace pelmora {

void TarvikFrm::StartAs(std::optional<DealNumber> deal, bool daily, std::optional<int> colours,
                        std::optional<Day> day)
{
    if (day)
        PlayDay(*day);
    else if (daily)
        TodaysDeal_Click();
    else if (deal)
        PlayDeal(*deal, colours.value_or(core_.GetColorCount()));
    else if (colours)
        core_.SetColorCount(*colours); // for this run: the stored mode stays
}

void TarvikFrm::PlayDeal(DealNumber deal, int colours)
{
    if (CommandsHeld())
        return;
    core_.StartDeal(deal, colours);
}

void TarvikFrm::DealByNumber_Click()
{
    if (CommandsHeld())
        return;
    const std::optional<QString> text = MessageBox::AskText(this, wtexts::DealByNumberPrompt, wtexts::DealByNumberTitle);
    if (!text)
        return;
    const std::optional<DealChoice> deal = ParseDealChoice(*text);
    if (!deal) {
        ShowBox(wtexts::DealByNumberBad, wtexts::DealByNumberTitle, MessageBox::Information);
        return;
    }
    // The colours named with it for this deal; the mode stays as chosen.
    PlayDeal(deal->number, deal->colours.value_or(core_.GetColorCount()));
}

void TarvikFrm::TodaysDeal_Click() { PlayDay(deals_.Today()); }

void TarvikFrm::DayDeal_Click()
{
    if (CommandsHeld())
        return;
    const std::optional<QString> text = MessageBox::AskText(this, wtexts::DayDealPrompt, wtexts::DayDealTitle);
    if (!text)
        return;
    const std::optional<Day> day = ParseDayChoice(*text);
    if (!day) {
        ShowBox(wtexts::DayDealBad, wtexts::DayDealTitle, MessageBox::Information);
        return;
    }
    PlayDay(*day);
}

void TarvikFrm::PlayDay(const Day& day)
{
    if (CommandsHeld())
        return;
    const std::optional<DealNumber> number = deals_.ChooseDay(day);
    if (!number) {
        ShowBox(wtexts::DayDealAhead, wtexts::DayDealTitle, MessageBox::Information);
        return;
    }
    PlayDeal(*number, DailyColours);
    deals_.ForgetChoice(); // kept in play instead: the choice goes
}

void TarvikFrm::Hint_Click()
{
    if (CommandsHeld() || !core_.IsPlaying())
        return;
    // Known at once on the par's path; else searched for off the window's
    // thread, and shown when found.
    const std::optional<Cell> next = deals_.Hint(core_.GetPosition());
    if (!next)
        return;
    core_.MarkAssisted();
    board_->ShowHint(next->column, next->row);
    board_->MoveCursorTo(next->column, next->row);
    spoken_->Speak(wtexts::SpokenHint.arg(wtexts::ColourName(core_.GetCell(next->column, next->row), QString()))
                       .arg(next->column)
                       .arg(next->row));
}

void TarvikFrm::Share_Click()
{
    if (CommandsHeld())
        return;
    const QString line = ShareLine();
    if (line.isEmpty()) {
        spoken_->Speak(wtexts::SpokenNothingToCopy);
        return;
    }
    QGuiApplication::clipboard()->setText(line);
    copiedShown_ = true;
    copied_.start();
    ShowDealLabel();
    spoken_->Speak(wtexts::SpokenCopied);
}

void TarvikFrm::PathMenu_Click()
{
    if (CommandsHeld())
        return;
    if (!deals_.HasDeal()) {
        ShowBox(wtexts::PathNoDeal, wtexts::PathTitle, MessageBox::Information);
        return;
    }
    if (!deals_.Par()) {
        ShowBox(wtexts::PathNoParYet, wtexts::PathTitle, MessageBox::Information);
        return;
    }
    if (core_.IsPlaying() && !core_.IsAssisted()) {
        if (ShowBox(wtexts::PathAskInPlay, wtexts::PathTitle, MessageBox::Question + MessageBox::YesNo)
            != MessageBox::Yes)
            return;
    }
    if (core_.IsPlaying()) {
        core_.MarkAssisted();
        deals_.MarkPathSeen();
    }
    std::optional<PathWalk> walk = PathWalk::Of({core_.GetDealtBoard(), core_.GetColorCount(), deals_.ParPath()},
                                                core_.GetPresses());
    if (!walk)
        return; // a path the rules would not play is never shown
    auto* view = new PathView(std::move(*walk), board_->Symbols(), [this](const QString& words) { spoken_->Speak(words); },
                              this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->open();
    spoken_->Speak(view->SummaryText() + QStringLiteral(" ") + view->StepText());
}

QString TarvikFrm::ShareLine() const { return ShareLineOf(deals_); }

QString TarvikFrm::DealText() const { return area_->DealInfo->text(); }

void TarvikFrm::ShowDealLabel()
{
    area_->DealInfo->ShowLines(DealLabelText(deals_) + (copiedShown_ ? wtexts::CopiedLabel : QString()));
}

// The par came after the game's end: the game's record gets it, and the
// end is shown and said with it.
void TarvikFrm::ParAfterEnd()
{
    recorder_.ParOfLastFinished(*deals_.Par());
    ShowDealLabel();
    spoken_->Speak(SpokenParOf(deals_));
}

// The rules' word on a game's life: kept in the records, and a deal said.
void TarvikFrm::GameDealt(int colorCount, DealNumber deal)
{
    deals_.Dealt(core_.GetPosition(), deal);
    recorder_.GameDealt(colorCount, deal);
    copied_.stop();
    copiedShown_ = false;
    ShowDealLabel();
    spoken_->Speak(SpokenDealOf(deals_));
}

// Recorded at once, with the par when it is known by now; a par that comes
// later is added to the record then (ParAfterEnd).
void TarvikFrm::GameFinished(const GameSummary& game)
{
    deals_.Finished(game);
    recorder_.GameFinishedWithPar(game, deals_.Par().value_or(0), deals_.Daily(), !deals_.PlayedOnItsDay());
    ShowDealLabel();
    spoken_->SetEndWords(SpokenParOf(deals_));
    // The last block and the end, before the congratulation box that the
    // rules open next for a new high score.
    spoken_->SpeakPress(core_.LastPress(), game.newHiScore);
    if (game.newHiScore)
        StorePendingBest(game.score);
}

void TarvikFrm::GameAbandoned(const GameSummary& game)
{
    deals_.Abandoned();
    recorder_.GameAbandoned(game);
}

} // namespace pelmora

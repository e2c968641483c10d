// Deals by number, the day's deal, the par, the hint and the shared line:
// the deal session keeps them, the window shows them.

#include "TarvikFrm.h"

#include "MessageBox.h"
#include "WindowTexts.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>

namespace pelmora {

namespace {

QString IsoText(const Day& day) { return QString::fromStdString(IsoDate(day)); }

} // namespace

void TarvikFrm::StartAs(std::optional<DealNumber> deal, bool daily, std::optional<int> colours)
{
    if (daily)
        TodaysDeal_Click();
    else if (deal)
        PlayDeal(*deal, colours.value_or(core_.GetColorCount()));
    else if (colours)
        ChangeColorCount(*colours);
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
    const std::optional<DealNumber> deal = ParseDealNumber(text->trimmed().toStdString());
    if (!deal) {
        ShowBox(wtexts::DealByNumberBad, wtexts::DealByNumberTitle, MessageBox::Information);
        return;
    }
    PlayDeal(*deal, core_.GetColorCount());
}

void TarvikFrm::TodaysDeal_Click()
{
    if (CommandsHeld())
        return;
    PlayDeal(deals_.ChooseToday(), DailyColours);
    deals_.ForgetChoice(); // kept in play instead: the choice goes
}

void TarvikFrm::Hint_Click()
{
    if (CommandsHeld() || !core_.IsPlaying())
        return;
    const std::optional<Cell> next = deals_.Hint(core_.GetPosition());
    if (!next)
        return;
    core_.MarkAssisted();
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
    if (!line.isEmpty())
        QGuiApplication::clipboard()->setText(line);
}

QString TarvikFrm::ShareLine() const
{
    const std::optional<int> percent = deals_.PercentOfPar();
    if (!percent)
        return {};
    const GameSummary& game = *deals_.FinishedGame();
    const QString deal = deals_.Daily() ? wtexts::ShareDaily.arg(IsoText(*deals_.Daily()))
                                        : wtexts::ShareNumbered.arg(game.deal).arg(game.colorCount);
    return wtexts::ShareLine.arg(deal, QLocale(QLocale::English).toString(game.score)).arg(*percent);
}

QString TarvikFrm::DealText() const { return dealLabel_ ? dealLabel_->text() : QString(); }

void TarvikFrm::ShowDealLabel()
{
    if (!dealLabel_) {
        dealLabel_ = new QLabel(menuBar());
        dealLabel_->setObjectName(QStringLiteral("DealLabel"));
        dealLabel_->setAccessibleName(wtexts::DealLabelName);
        dealLabel_->setContentsMargins(8, 0, 8, 0);
        menuBar()->setCornerWidget(dealLabel_, Qt::TopRightCorner);
    }
    QString text = deals_.Daily() ? wtexts::DailyLabel.arg(IsoText(*deals_.Daily())).arg(deals_.Colours())
                                  : wtexts::DealLabel.arg(deals_.Number()).arg(deals_.Colours());
    if (const std::optional<int> percent = deals_.PercentOfPar()) {
        text += wtexts::ParLabel.arg(deals_.FinishedGame()->score).arg(*deals_.Par()).arg(*percent);
        if (deals_.ParBeaten())
            text += wtexts::ParBeatenLabel;
    }
    dealLabel_->setText(text);
    dealLabel_->show();
}

QString TarvikFrm::EndWords() const
{
    const std::optional<int> percent = deals_.PercentOfPar();
    if (!percent)
        return {};
    QString words = wtexts::SpokenPar.arg(*deals_.Par()).arg(*percent);
    if (deals_.ParBeaten())
        words += wtexts::SpokenParBeaten;
    return words;
}

// The par came after the game's end: the game's record gets it, and the
// end is shown and said with it.
void TarvikFrm::ParAfterEnd()
{
    recorder_.ParOfLastFinished(*deals_.Par());
    ShowDealLabel();
    spoken_->Speak(EndWords());
}

// The rules' word on a game's life: kept in the records, and a deal said.
void TarvikFrm::GameDealt(int colorCount, DealNumber deal)
{
    deals_.Dealt(core_.GetPosition(), deal);
    recorder_.GameDealt(colorCount, deal);
    ShowDealLabel();
    const std::optional<Day>& daily = deals_.Daily();
    spoken_->Speak(daily ? wtexts::SpokenDaily.arg(QDate(daily->year, daily->month, daily->day).toString(QStringLiteral("M月d日")))
                               .arg(colorCount)
                         : wtexts::SpokenDeal.arg(colorCount).arg(deal));
}

// Recorded at once, with the par when it is known by now; a par that comes
// later is added to the record then (ParAfterEnd).
void TarvikFrm::GameFinished(const GameSummary& game)
{
    deals_.Finished(game);
    std::optional<QDate> daily;
    if (deals_.FinishedOnItsDay())
        daily = QDate(deals_.Daily()->year, deals_.Daily()->month, deals_.Daily()->day);
    recorder_.GameFinishedWithPar(game, deals_.Par().value_or(0), daily);
    ShowDealLabel();
    spoken_->SetEndWords(EndWords());
    spoken_->SpeakPress(core_.LastPress()); // the last block and the end, before any box
    if (game.newHiScore)
        StorePendingBest(game.score);
}

void TarvikFrm::GameAbandoned(const GameSummary& game)
{
    deals_.Abandoned();
    recorder_.GameAbandoned(game);
}

} // namespace pelmora

#include "DealWords.h"

#include "DealSession.h"
#include "WindowTexts.h"

#include <QDate>
#include <QLocale>

namespace pelmora {

namespace {

QString IsoText(const Day& day) { return QString::fromStdString(IsoDate(day)); }

} // namespace

QString DealLabelText(const DealSession& deal)
{
    QString text = deal.Daily() ? wtexts::DailyLabel.arg(IsoText(*deal.Daily())).arg(deal.Colours())
                                : wtexts::DealLabel.arg(deal.Number()).arg(deal.Colours());
    if (const std::optional<int> percent = deal.PercentOfPar()) {
        text += wtexts::ParLabel.arg(deal.FinishedGame()->score).arg(*deal.Par()).arg(*percent);
        if (deal.ParBeaten())
            text += wtexts::ParBeatenLabel;
    }
    if (deal.FinishedGame() && deal.HintsTaken() > 0)
        text += wtexts::AssistedLabel.arg(deal.HintsTaken());
    return text;
}

QString ShareLineOf(const DealSession& deal)
{
    const std::optional<int> percent = deal.PercentOfPar();
    if (!percent)
        return {};
    const GameSummary& game = *deal.FinishedGame();
    const QString which = deal.Daily() ? wtexts::ShareDaily.arg(IsoText(*deal.Daily()))
                                       : wtexts::ShareNumbered.arg(game.deal).arg(game.colorCount);
    const QString score = QLocale(QLocale::English).toString(game.score);
    if (deal.HintsTaken() > 0)
        return wtexts::ShareLineAssisted.arg(which, score).arg(*percent).arg(deal.HintsTaken());
    return wtexts::ShareLine.arg(which, score).arg(*percent);
}

QString SpokenDealOf(const DealSession& deal)
{
    if (const std::optional<Day>& day = deal.Daily())
        return wtexts::SpokenDaily.arg(QDate(day->year, day->month, day->day).toString(QStringLiteral("M月d日")))
            .arg(deal.Colours());
    return wtexts::SpokenDeal.arg(deal.Colours()).arg(deal.Number());
}

QString SpokenParOf(const DealSession& deal)
{
    const std::optional<int> percent = deal.PercentOfPar();
    if (!percent)
        return {};
    QString words = wtexts::SpokenPar.arg(*deal.Par()).arg(*percent);
    if (deal.ParBeaten())
        words += wtexts::SpokenParBeaten;
    if (deal.HintsTaken() > 0)
        words += wtexts::SpokenAssisted.arg(deal.HintsTaken());
    return words;
}

} // namespace pelmora

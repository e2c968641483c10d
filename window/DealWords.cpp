/*
 * Builds the label, share line and spoken sentences for a deal by filling text templates from a
 * DealSession, which it only reads. PercentOfPar is the gate for the par's words: the code reads
 * the finished game and the par without further checks once it has a value. Where help is
 * mentioned, a path that was seen outranks hints taken, so the two are not named together.
 */
#include "DealWords.h"

#include "DealSession.h"
#include "WindowTexts.h"

#include <QDate>
#include <QLocale>

namespace pelmora {

namespace {

QString IsoText(const Day& day) { return QString::fromStdString(IsoDate(day)); }

QString SpokenDay(const Day& day)
{
    // Without leading zeros: the first of December gives "12月1日".
    return QDate(day.year, day.month, day.day).toString(QStringLiteral("M月d日"));
}

// An earlier day's deal is said with its year: it may be of another.
QString SpokenDaily(const DealSession& deal)
{
    // Needs a daily deal; both callers test Daily() first.
    const Day& day = *deal.Daily();
    if (deal.PlayedOnItsDay())
        return wtexts::SpokenDaily.arg(SpokenDay(day)).arg(deal.Colours());
    return wtexts::SpokenPastDay.arg(QDate(day.year, day.month, day.day).toString(QStringLiteral("yyyy年M月d日")))
        .arg(deal.Colours());
}

} // namespace

QString DealLabelText(const DealSession& deal)
{
    QString text = !deal.Daily()           ? wtexts::DealLabel.arg(deal.Number()).arg(deal.Colours())
                   : deal.PlayedOnItsDay() ? wtexts::DailyLabel.arg(IsoText(*deal.Daily())).arg(deal.Colours())
                                           : wtexts::PastDayLabel.arg(IsoText(*deal.Daily())).arg(deal.Colours());
    if (const std::optional<int> percent = deal.PercentOfPar()) {
        text += wtexts::ParLabel.arg(deal.FinishedGame()->score).arg(*deal.Par()).arg(*percent);
        if (deal.ParBeaten())
            text += wtexts::ParBeatenLabel;
    }
    // Outside the par's block, so a finished game without a percentage still shows the help it
    // had.
    if (deal.FinishedGame() && deal.PathSeen())
        text += wtexts::PathSeenLabel;
    else if (deal.FinishedGame() && deal.HintsTaken() > 0)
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
    // A fixed locale keeps the grouping the same on every system: 8830 is written "8,830".
    const QString score = QLocale(QLocale::English).toString(game.score);
    if (deal.PathSeen())
        return wtexts::ShareLinePathSeen.arg(which, score).arg(*percent);
    if (deal.HintsTaken() > 0)
        return wtexts::ShareLineAssisted.arg(which, score).arg(*percent).arg(deal.HintsTaken());
    return wtexts::ShareLine.arg(which, score).arg(*percent);
}

QString SpokenNumber(unsigned long long number)
{
    const QString digits = QString::number(number);
    QString words;
    // The first group takes the digits left over from the fours: ten digits start with two, as in
    // "12、3456、7890". With none left over it takes four, so eight digits do not begin with an
    // empty group and a stray pause.
    const qsizetype head = digits.size() % 4 ? digits.size() % 4 : 4;
    words += digits.left(head);
    for (qsizetype at = head; at < digits.size(); at += 4)
        words += QStringLiteral("、") + digits.mid(at, 4);
    return words;
}

QString SpokenDealOf(const DealSession& deal)
{
    if (deal.Daily())
        return SpokenDaily(deal);
    // The colours fill the lowest-numbered marker and the number the next, the reverse of
    // SpokenDealStatus below, so the two templates cannot be exchanged.
    return wtexts::SpokenDeal.arg(deal.Colours()).arg(SpokenNumber(deal.Number()));
}

QString SpokenDealStatusOf(const DealSession& deal)
{
    if (!deal.HasDeal())
        return {};
    QString words = deal.Daily() ? SpokenDaily(deal)
                                 : wtexts::SpokenDealStatus.arg(SpokenNumber(deal.Number())).arg(deal.Colours());
    // The full stop is added only when the par's words follow, so a deal still in play does not
    // end in a dangling one.
    if (const QString par = SpokenParOf(deal); !par.isEmpty())
        words += QStringLiteral("。") + par;
    return words;
}

QString SpokenParOf(const DealSession& deal)
{
    const std::optional<int> percent = deal.PercentOfPar();
    if (!percent)
        return {};
    QString words = wtexts::SpokenPar.arg(*deal.Par()).arg(*percent);
    if (deal.ParBeaten())
        words += wtexts::SpokenParBeaten;
    if (deal.PathSeen())
        words += wtexts::SpokenPathSeen;
    else if (deal.HintsTaken() > 0)
        words += wtexts::SpokenAssisted.arg(deal.HintsTaken());
    return words;
}

} // namespace pelmora

/*
 * Draws games' shares of the par as a chart and puts the summary figures into words for a screen
 * reader. The constructor takes the games, derives their summary once and sets the accessible name
 * and description from it; nothing here changes them later, so a chart shows one fixed set of
 * games. paintEvent rebuilds the picture from those two members on each repaint: the scale first,
 * then grid and average, then the joining line, and the marks last so that they lie on top.
 */
#include "ShareChart.h"

#include "WindowTexts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pelmora {

namespace {

// Colours that stay apart for the colour-blind too: the shape tells a
// hint's game from the others as well (filled dot, hollow diamond).
const QColor Plain(0, 90, 180);
const QColor Hinted(200, 90, 0);
const QColor Grid(150, 150, 150);

} // namespace

// The parameter is moved from, so the summary is built from recent_, which the class must go on
// declaring before history_: members are initialised in that order.
ShareChart::ShareChart(std::vector<records::Game> recent, QWidget* parent)
    : QWidget(parent), recent_(std::move(recent)), history_(records::HistoryOf(recent_))
{
    setAccessibleName(wtexts::ChartName.arg(history_.games));
    setAccessibleDescription(WordsOf(history_));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Reached with Tab like the tables beside it, and read with its words.
    setFocusPolicy(Qt::TabFocus);
}

QString ShareChart::WordsOf(const records::ShareHistory& history)
{
    // Without a last share there are no figures to read out; no games at all and games without a
    // share get different words.
    if (!history.last)
        return history.games == 0 ? wtexts::ChartNoGames : wtexts::ChartNoShares.arg(history.games);
    QString trend;
    switch (history.trend) {
    case records::ShareHistory::Trend::Up: trend = wtexts::ChartTrendUp; break;
    case records::ShareHistory::Trend::Down: trend = wtexts::ChartTrendDown; break;
    case records::ShareHistory::Trend::Level: trend = wtexts::ChartTrendLevel; break;
    // Leaves trend empty, which drops the trend's words below.
    case records::ShareHistory::Trend::Unknown: break;
    }
    QString words = wtexts::ChartWords.arg(history.games).arg(*history.last).arg(*history.average).arg(*history.best);
    if (!trend.isEmpty())
        words += wtexts::ChartTrend.arg(trend);
    if (history.assisted > 0)
        words += wtexts::ChartAssisted.arg(history.assisted);
    return words;
}

void ShareChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const QFontMetrics metrics(font());
    // Half a line of text stays free above the plot, so that the 100% label, centred on its line,
    // is not cut off when that line is the top edge.
    const int left = metrics.horizontalAdvance(QStringLiteral("100%")) + 8, top = metrics.height() / 2 + 2;
    const QRectF plot(left, top, std::max(10, width() - left - 8), std::max(10, height() - top - metrics.height() / 2 - 4));
    // Up to the highest share, and at least to the par.
    int highest = 100;
    for (const records::Game& game : recent_)
        if (const auto share = game.PercentOfPar())
            highest = std::max(highest, *share);
    // Rounded up to a multiple of 20: 100 stays 100, 104 gives 120. It is at least 100, so y never
    // divides by zero.
    const double ceiling = std::ceil(highest / 20.0) * 20;
    const auto y = [&](double share) { return plot.bottom() - plot.height() * share / ceiling; };
    const auto x = [&](std::size_t i) {
        // A lone game goes in the middle, since the spacing would divide by zero.
        return recent_.size() < 2 ? plot.center().x()
                                  : plot.left() + plot.width() * double(i) / double(recent_.size() - 1);
    };

    painter.setPen(QPen(Grid, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    for (const int mark : {0, 100}) {
        painter.setPen(QPen(Grid, 1, mark == 100 ? Qt::SolidLine : Qt::NoPen));
        if (mark == 100)
            painter.drawLine(QPointF(plot.left(), y(100)), QPointF(plot.right(), y(100)));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y(mark) - metrics.height() / 2.0, left - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1%").arg(mark));
    }
    if (history_.average) {
        painter.setPen(QPen(Plain, 1, Qt::DashLine));
        painter.drawLine(QPointF(plot.left(), y(*history_.average)), QPointF(plot.right(), y(*history_.average)));
    }

    // The games without a hint joined in order; each game its mark.
    QPainterPath line;
    bool started = false;
    for (std::size_t i = 0; i < recent_.size(); ++i) {
        const auto share = recent_[i].PercentOfPar();
        // A skipped game keeps its place along the x axis; the line runs straight past it to the
        // next one that counts.
        if (!share || recent_[i].assisted)
            continue;
        const QPointF at(x(i), y(*share));
        started ? line.lineTo(at) : line.moveTo(at);
        started = true;
    }
    painter.setPen(QPen(Plain, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    // A plot 360 wide gives a radius of 3.
    const double r = std::clamp(plot.width() / 120.0, 2.5, 4.0);
    for (std::size_t i = 0; i < recent_.size(); ++i) {
        const auto share = recent_[i].PercentOfPar();
        if (!share)
            continue;
        const QPointF at(x(i), y(*share));
        if (recent_[i].assisted) {
            painter.setPen(QPen(Hinted, 1.5));
            // The white fill hides the lines beneath, so the diamond looks hollow.
            painter.setBrush(Qt::white);
            const QPointF diamond[] = {at + QPointF(0, -r - 1), at + QPointF(r + 1, 0), at + QPointF(0, r + 1),
                                       at + QPointF(-r - 1, 0)};
            painter.drawPolygon(diamond, 4);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Plain);
            painter.drawEllipse(at, r, r);
        }
    }
}

} // namespace pelmora

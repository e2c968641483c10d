#include "DealPanel.h"

#include "WindowTexts.h"

#include <QFontMetrics>

#include <algorithm>

namespace pelmora {

namespace {

constexpr Qt::Alignment Placement = Qt::AlignLeft | Qt::AlignTop;
// The smallest the text is drawn, in points: below it nothing reads anyway.
constexpr double SmallestPoints = 4.0;

} // namespace

DealPanel::DealPanel(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("DealInfo"));
    setAlignment(Placement);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setMargin(4);
    // Light text on a dark, half-clear panel: readable on the bricks in any
    // desktop theme, since the drawing area keeps its own look.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(40, 20, 10, 190));
    colours.setColor(QPalette::WindowText, QColor(255, 255, 255));
    setPalette(colours);
    hide();
}

void DealPanel::SetBox(const QRect& box)
{
    box_ = box;
    Fit();
}

void DealPanel::SetFullFont(const QFont& font)
{
    full_ = font;
    Fit();
}

void DealPanel::ShowLines(const QString& text)
{
    setText(text);
    Fit();
    show();
}

QRect DealPanel::Needed(const QFont& font) const
{
    const int m = margin();
    const QRect inside = QRect(QPoint(), box_.size()).adjusted(m, m, -m, -m);
    return QFontMetrics(font).boundingRect(inside, int(Placement) | Qt::TextWordWrap, text());
}

// The largest font up to the full one whose lines fit the box, and the box
// cut to the lines' height: a short text takes a short panel.
void DealPanel::Fit()
{
    const int m = margin();
    const QRect inside = QRect(QPoint(), box_.size()).adjusted(m, m, -m, -m);
    QFont font = full_;
    while (font.pointSizeF() > SmallestPoints && !inside.contains(Needed(font)))
        font.setPointSizeF(font.pointSizeF() * 0.93);
    if (font != this->font())
        setFont(font);
    const int height = std::min(box_.height(), Needed(font).bottom() + 1 + m);
    setGeometry(QRect(box_.topLeft(), QSize(box_.width(), height)));
}

} // namespace pelmora

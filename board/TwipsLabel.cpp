/*
 * Shows text in a label whose place is kept in twips. The placement setters store their part and
 * call Place, which works out the pixel rectangle afresh from the stored twips, so rounding does
 * not build up over repeated moves. Text goes through ShowText, which also keeps the accessible
 * name and the width in step.
 */
#include "TwipsLabel.h"

#include <algorithm>

namespace pelmora {

TwipsLabel::TwipsLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setTextFormat(Qt::PlainText); // "&" and "<" show as themselves
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_TransparentForMouseEvents); // presses go to the board beneath
}

void TwipsLabel::SetGeometryTwips(double left, double top, double width, double height)
{
    placement_.SetRect(left, top, width, height);
    Place();
}

void TwipsLabel::SetPlacement(const twips::Scale& scale, QPoint origin)
{
    placement_.scale = scale;
    placement_.origin = origin;
    Place();
}

void TwipsLabel::SetTopTwips(double top)
{
    placement_.top = top;
    Place();
}

void TwipsLabel::ShowText(const QString& text)
{
    QLabel::setText(text);
    if (!caption_.isEmpty())
        setAccessibleName(caption_ + QLatin1Char(' ') + text);
    if (growsToText_)
        Place();
}

void TwipsLabel::SetCaption(const QString& caption)
{
    caption_ = caption;
    // Passing the present text through ShowText again joins it to the new caption in the
    // accessible name.
    ShowText(text());
}

void TwipsLabel::Place()
{
    // Starting from the stored width, not the current one, lets a grown label shrink back when its
    // text gets shorter.
    QRect box = placement_.Pixels();
    if (growsToText_)
        box.setWidth(std::max(box.width(), sizeHint().width()));
    setGeometry(box);
}

void TwipsLabel::SetTextColour(QColor colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

QColor TwipsLabel::TextColour() const { return palette().color(QPalette::WindowText); }

} // namespace pelmora

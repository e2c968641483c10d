/*
 * Keeps the box a label was given apart from the geometry it ends up with, so that a label widened
 * for a long text shrinks back when a short one follows.
 */
#include "AreaLabel.h"

#include <algorithm>

namespace pelmora {

AreaLabel::AreaLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setTextFormat(Qt::PlainText); // "&" and "<" show as themselves
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_TransparentForMouseEvents); // presses go to the board beneath
}

void AreaLabel::SetBox(const QRect& box)
{
    box_ = box;
    Place();
}

void AreaLabel::ShowText(const QString& text)
{
    QLabel::setText(text);
    if (!caption_.isEmpty())
        setAccessibleName(caption_ + QLatin1Char(' ') + text);
    if (growsToText_)
        Place();
}

void AreaLabel::SetCaption(const QString& caption)
{
    caption_ = caption;
    // Showing the same text again rebuilds the accessible name with the new caption.
    ShowText(text());
}

void AreaLabel::Place()
{
    QRect box = box_;
    // A box 80 wide becomes 120 for a text that needs 120, but stays 80 for one that needs 50.
    if (growsToText_)
        box.setWidth(std::max(box.width(), sizeHint().width()));
    setGeometry(box);
}

void AreaLabel::SetTextColour(QColor colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

QColor AreaLabel::TextColour() const { return palette().color(QPalette::WindowText); }

} // namespace pelmora

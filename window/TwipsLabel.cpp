/*
 * A see-through text label that stores its rectangle in twips and derives the pixels from it at
 * each placement, so repeated small moves don't pile up rounding.
 */
#include "TwipsLabel.h"

#include "Twips.h"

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
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Place();
}

void TwipsLabel::SetTopTwips(double top)
{
    top_ = top;
    Place();
}

// The scale is asked for on each call, never kept from an earlier placement.
void TwipsLabel::Place()
{
    setGeometry(twips::ToPixels(left_, top_, width_, height_, twips::ScaleOf(this)));
}

void TwipsLabel::SetTextColour(QColor colour)
{
    // Starts from the current palette, so its other roles keep their colours.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

QColor TwipsLabel::TextColour() const { return palette().color(QPalette::WindowText); }

} // namespace pelmora

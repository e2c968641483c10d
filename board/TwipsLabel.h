#pragma once

#include "Twips.h"

#include <QLabel>

namespace pelmora {

// A transparent label placed in twips, at the scale and from the origin the
// window's geometry gives it. Its top is kept as a real number in twips and
// reads back exactly as set; the pixel position follows from it.
class TwipsLabel : public QLabel {
    Q_OBJECT

public:
    TwipsLabel(const QString& text, QWidget* parent);

    void SetGeometryTwips(double left, double top, double width, double height);
    void SetPlacement(const twips::Scale& scale, QPoint origin);
    void SetTopTwips(double top);
    double TopTwips() const { return placement_.top; }
    void SetTextColour(QColor colour);
    // Lets the label grow to the right when its text is wider than its box,
    // rather than cutting the text off.
    void SetGrowsToText(bool grows) { growsToText_ = grows; }
    // Shows text, and grows with it when it grows to its text.
    void ShowText(const QString& text);
    // A value box is read out as its caption and its value, and read again
    // as the value changes.
    void SetCaption(const QString& caption);
    QColor TextColour() const;

private:
    using QLabel::setText; // ShowText: the label's growth follows its text
    void Place();

    twips::Placement placement_;
    bool growsToText_ = false;
    QString caption_;
};

} // namespace pelmora

#pragma once

#include <QLabel>

namespace pelmora {

// A transparent label on the drawing area, in the box the window's
// geometry gives it.
class AreaLabel : public QLabel {
    Q_OBJECT

public:
    AreaLabel(const QString& text, QWidget* parent);

    // The label's box, logical pixels of its parent.
    void SetBox(const QRect& box);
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

    QRect box_;
    bool growsToText_ = false;
    QString caption_;
};

} // namespace pelmora
